/*
 * Builds a brand-coloured balance panel above a one-row explanation table, then sends the
 * member-profile and DOD requests together. Each reply sets its own flag, and showBalance writes
 * the balance only once both are set, in either order. The row reads m_dodDic, which a successful
 * DOD reply fills before the table reloads.
 */
#include "personal/dod/MyDODViewController.h"

#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/shell/Brand.h"
#include "personal/dod/MyDODCell.h"
#include "platform/table/TableView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Labels.h"
#include "platform/ui/Window.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kMemberPath = QStringLiteral("plugins/appapi/index.php?app=member");
const QString kDodPath = QStringLiteral("plugins/appapi/index.php?app=member&act=getUserDod");
const QString kDodCell = QStringLiteral("myCell");
constexpr int kBalanceHeight = 130;

// Status 1 is the only reply treated as success.
bool succeeded(const NetReply& reply)
{
    return Json::integer(Json::at(reply, QStringLiteral("status"))) == 1;
}

} // namespace

MyDODViewController::MyDODViewController(QWidget* parent) : BaseViewController(parent) {}

void MyDODViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initialize();
    requestDOD();
}

void MyDODViewController::initialize()
{
    setTitle(QStringLiteral("我的DOD"));

    auto* balance = new QWidget(this);
    balance->setFixedHeight(kBalanceHeight);
    balance->setAutoFillBackground(true);
    QPalette pal = balance->palette();
    pal.setColor(QPalette::Window, Brand::color());
    balance->setPalette(pal);
    QLabel* caption = makeLabel(balance, 15, Qt::white, Qt::AlignHCenter);
    caption->setText(QStringLiteral("当前DOD"));
    m_dodLabel = makeLabel(balance, 36, Qt::white, Qt::AlignHCenter);
    // Until the profile has come there is no balance to show.
    m_dodLabel->setText(QStringLiteral("--"));
    Accessibility::makeFigure(m_dodLabel, caption);
    auto* column = new QVBoxLayout(balance);
    column->setContentsMargins(0, 25, 0, 25);
    column->addWidget(caption);
    column->addWidget(m_dodLabel);

    m_tableView = new TableView(this);
    m_tableView->setAccessibleName(QStringLiteral("DOD说明"));
    m_tableView->setDataSource(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(balance);
    layout->addWidget(m_tableView, 1);
    m_tableView->reloadData();
}

void MyDODViewController::requestDOD()
{
    showLoading();
    // A refused profile reply leaves m_hasProfile false, so the balance keeps showing "--".
    NetRequest::getInstance().getJsonWithUrl(
        kMemberPath, {}, this,
        [this](const NetReply& reply) {
            hideLoading();
            if (!succeeded(reply))
                return;
            m_dictInfos = MemberProfile::fromValue(Json::at(reply, QStringLiteral("data")));
            m_hasProfile = true;
            showBalance();
        });
    NetRequest::getInstance().getJsonWithUrl(
        kDodPath, {}, this,
        [this](const NetReply& reply) {
            hideLoading();
            // Set even on a refused reply, so a missing explanation never holds back the balance;
            // a network error leaves it false and the balance stays "--".
            m_dodAnswered = true;
            if (succeeded(reply)) {
                m_dodDic = Json::object(Json::at(reply, QStringLiteral("data")));
                m_tableView->reloadData();
            }
            showBalance();
        },
        [this](const NetError&) { hideLoading(); });
}

void MyDODViewController::showBalance()
{
    // The balance is the profile's; it shows once the DOD reply has come
    // too, in whichever order the two answered.
    if (!m_hasProfile || !m_dodAnswered)
        return;
    const QString dod = m_dictInfos.dod();
    // An empty balance shows as "0".
    m_dodLabel->setText(dod.isEmpty() ? QStringLiteral("0") : dod);
}

int MyDODViewController::numberOfRows(TableView*, int)
{
    return 1;
}

QWidget* MyDODViewController::cellForRow(TableView* table, const IndexPath&)
{
    // The static_cast relies on kDodCell being set only on a MyDODCell.
    auto* cell = static_cast<MyDODCell*>(table->dequeueReusableCell(kDodCell));
    if (!cell) {
        cell = new MyDODCell;
        cell->setReuseIdentifier(kDodCell);
    }
    cell->setData(m_dodDic);
    return cell;
}

int MyDODViewController::heightForRow(TableView* table, const IndexPath&)
{
    // Before layout the table may have no width, so the screen width stands in; with an empty
    // m_dodDic the height comes out at 55.
    const int width = table && table->width() > 0 ? table->width() : Window::kWidth;
    return MyDODCell::heightFor(MyDODCell::description(m_dodDic), width);
}
