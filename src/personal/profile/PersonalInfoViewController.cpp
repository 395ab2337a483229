#include "personal/profile/PersonalInfoViewController.h"

#include "personal/profile/EditInfoViewController.h"
#include "personal/profile/PersonalInfoCell.h"
#include "platform/NotificationCenter.h"
#include "platform/table/TableView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <QVBoxLayout>

namespace {
const QString kInfoCell = QStringLiteral("myCell");
constexpr int kRowHeight = 50;
} // namespace

PersonalInfoViewController::PersonalInfoViewController(QWidget* parent) : BaseViewController(parent) {}

void PersonalInfoViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("我的资料"));
    navigationItem()->setRightBarButtonItem(
        new BarButtonItem(QStringLiteral("编辑"), BarButtonItem::Style::Plain, [this] { editButtonClicked(); }));
    buildRows();

    m_tableView = new TableView(this);
    m_tableView->setAccessibleName(QStringLiteral("我的资料"));
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setDataSource(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);
    m_tableView->reloadData();

    // The editor tells the new picture's address, so this screen shows it
    // too when the user comes back without submitting.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("UpdataHeaderImage"),
                       [this](const QVariant& object) { headerImageUpdated(object.toString()); });
    // The screen may open before the profile has come (it is asked for
    // after the login) or after its load failed; it shows it once it comes.
    center.addObserver(this, MemberProfile::kLoaded, [this](const QVariant& object) {
        m_dataInfo = MemberProfile::fromNotification(object);
        buildRows();
        m_tableView->reloadData();
    });
}

void PersonalInfoViewController::buildRows()
{
    QString areas;
    for (const QString& part : m_dataInfo.addressAreas().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        areas += part + QLatin1Char(' ');
    m_personalInfoArray = {
        {QStringLiteral("头像"), m_dataInfo.portrait()},
        {QStringLiteral("用户名"), m_dataInfo.nickname()},
        {QStringLiteral("性别"), m_dataInfo.gender()},
        {QStringLiteral("生日"), m_dataInfo.birthday()},
        {QStringLiteral("手机"), m_dataInfo.phoneMob()},
        {QStringLiteral("邮箱"), m_dataInfo.email()},
        {QStringLiteral("地址"), areas},
        {QStringLiteral("详细地址"), m_dataInfo.address()},
    };
}

void PersonalInfoViewController::headerImageUpdated(const QString& portrait)
{
    if (!portrait.isEmpty())
        m_personalInfoArray[0].info = portrait;
    m_tableView->reloadData();
}

void PersonalInfoViewController::editButtonClicked()
{
    // The editor sends every field it shows: built on no profile, it would
    // send empty ones over what the member has stored.
    if (!m_dataInfo.isEmpty())
        openEditor();
    else if (!isLoading())
        MemberProfile::requestOver(this, [this](const MemberProfile&) { openEditor(); });
}

void PersonalInfoViewController::openEditor()
{
    NavigationController* navigation = navigationController();
    // The profile the overlay waited for may come after an editor was
    // opened from one posted meanwhile: one editor is enough.
    if (!navigation || m_dataInfo.isEmpty() || navigation->topViewController() != this)
        return;
    auto* edit = new EditInfoViewController;
    edit->setPersonalInfoDict(m_dataInfo);
    navigation->pushViewController(edit, true);
}

int PersonalInfoViewController::numberOfRows(TableView*, int)
{
    return int(m_personalInfoArray.size());
}

QWidget* PersonalInfoViewController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    auto* cell = static_cast<PersonalInfoCell*>(table->dequeueReusableCell(kInfoCell));
    if (!cell) {
        cell = new PersonalInfoCell;
        cell->setReuseIdentifier(kInfoCell);
    }
    cell->setData(m_personalInfoArray.value(indexPath.row), indexPath.row);
    return cell;
}

int PersonalInfoViewController::heightForRow(TableView*, const IndexPath&)
{
    return kRowHeight;
}
