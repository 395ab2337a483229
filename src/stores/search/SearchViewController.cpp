/*
 * Runs the store search screen: a rounded search box in the navigation bar, a table that this
 * object feeds with no rows, and an optional header of hot keywords. Pressing return sends the
 * keyword and the current city id to the search endpoint, and a non-empty data array opens a
 * SearchResultViewController holding it. Both requests show the loading indicator and hide it in
 * the success and error callbacks alike. A reply whose status is not 1 ends without a tip. The
 * city id must be set before return is pressed, or city_id goes out empty.
 */
#include "stores/search/SearchViewController.h"

#include "common/Helper.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "platform/Trace.h"
#include "platform/table/TableView.h"
#include "platform/ui/Images.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "stores/search/SearchResultViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSearchPath = QStringLiteral("plugins/appapi/index.php?app=home&act=search");
const QString kHotKeyPath = QStringLiteral("plugins/appapi/index.php?app=home&act=get_hot_key");
const QString kPlaceholder = QStringLiteral("请输入商家名称");
const QString kNothingFound = QStringLiteral("没有找到相关信息");

constexpr int kBoxHeight = 32;
constexpr int kFieldHeight = 30;

bool statusIsOk(const NetReply& reply)
{
    // Only an integer status of exactly 1 counts as success; any other value fails the reply.
    return Json::integer(Json::at(reply, "status")) == 1;
}

// Where a hot keyword's button goes in the header, three to a row.
QRect keywordFrame(int index, int screenWidth)
{
    // Three columns with 20-pixel gaps and margins, and 60-pixel row steps below a 55-pixel top.
    // For a width of 375: width = (375 - 80) / 3 = 98, so index 4 (column 1, row 1) lands at x = 1
    // * 118 + 20 = 138, y = 60 + 55 = 115, size 98 x 30.
    const int width = (screenWidth - 80) / 3;
    return QRect((index % 3) * (width + 20) + 20, (index / 3) * 60 + 55, width, 30);
}

} // namespace

SearchViewController::SearchViewController(QWidget* parent) : BaseViewController(parent) {}

SearchViewController::~SearchViewController()
{
    // Detaches this object, which is about to be destroyed, so the child table cannot ask it for
    // rows after this destructor has run.
    if (m_tableView)
        m_tableView->setDataSource(nullptr);
}

void SearchViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavigationBar();
    m_tableView = new TableView(this);
    m_tableView->setDataSource(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);
    m_tableView->reloadData();
}

void SearchViewController::initNavigationBar()
{
    // Before layout the widget may still be zero wide, so the window's design width is used
    // instead. For a width of 375 the box becomes 281 wide (375 * 3 / 4).
    const int screenWidth = width() > 0 ? width() : Window::kWidth;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("searchBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral(
        "#searchBox { background: white; border: 0.5px solid rgb(218,218,218); border-radius: 7px; }"));
    box->setFixedSize(screenWidth * 3 / 4, kBoxHeight);
    const QPixmap glass = Images::named(QStringLiteral("home_sou"));
    const QSize glassSize = glass.deviceIndependentSize().toSize();
    auto* icon = new QLabel(box);
    icon->setPixmap(glass);
    // Centres the icon vertically in the 32-high box, using its device-independent size so that
    // high-density pixmaps are not placed too low.
    icon->setGeometry(10, (kBoxHeight - glassSize.height()) / 2, glassSize.width(), glassSize.height());
    m_searchField = new QLineEdit(box);
    m_searchField->setPlaceholderText(kPlaceholder);
    m_searchField->setAccessibleName(QStringLiteral("搜索商家"));
    m_searchField->setFrame(false);
    // The box draws the field's ground and rounded border; an opaque field
    // would paint over the border's right edge.
    m_searchField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    QFont font = m_searchField->font();
    font.setPixelSize(13);
    m_searchField->setFont(font);
    // The field starts 11 pixels past the icon's last pixel column (QRect::right() is x + width -
    // 1). It sits (32 - 30) / 2 = 1 pixel down and is 35 pixels narrower than the box.
    m_searchField->setGeometry(icon->geometry().right() + 11, (kBoxHeight - kFieldHeight) / 2, box->width() - 35, kFieldHeight);
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] { textFieldShouldReturn(); });
    navigationItem()->setTitleView(box);
}

void SearchViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // The user came here to type: the keyboard is theirs at once.
    if (m_searchField && m_searchField->text().isEmpty())
        m_searchField->setFocus();
}

void SearchViewController::textFieldShouldReturn()
{
    // Focus is dropped first, so it leaves the field even when the keyword is refused.
    m_searchField->clearFocus();
    const QString keyword = m_searchField->text();
    // A blank keyword would only ask the server for nothing.
    if (keyword.trimmed().isEmpty()) {
        Helper::showTip(kPlaceholder);
        return;
    }
    showLoading();
    // Only the blank check trims; the keyword goes out exactly as typed, including surrounding
    // spaces.
    const QVariantMap parameters{
        {QStringLiteral("keyword"), keyword},
        {QStringLiteral("type"), QStringLiteral("2")},
        {QStringLiteral("city_id"), m_currentCityId},
    };
    NetRequest::getInstance().getJsonWithUrl(
        kSearchPath, parameters, this,
        [this](const NetReply& reply) {
            hideLoading();
            if (!statusIsOk(reply))
                return;
            // Stores found show whatever "page_total" says; none found says so.
            const QJsonArray stores = Json::array(Json::at(reply, "data"));
            if (stores.isEmpty()) {
                Helper::showTip(kNothingFound);
                return;
            }
            pushResults(stores);
        },
        [this](const NetError&) { hideLoading(); });
}

void SearchViewController::pushResults(const QJsonArray& stores)
{
    NavigationController* nav = navigationController();
    // With no navigation controller the stores that were found are dropped, and no tip is shown.
    if (!nav)
        return;
    // The array is set before the push, so the new screen's viewDidLoad fills its table from it.
    auto* results = new SearchResultViewController;
    results->setSearchResultArray(stores);
    nav->pushViewController(results, true);
}

void SearchViewController::loadHotKeywords()
{
    showLoading();
    NetRequest::getInstance().getJsonWithUrl(
        kHotKeyPath, {}, this,
        [this](const NetReply& reply) {
            hideLoading();
            if (!statusIsOk(reply))
                return;
            // Each successful reply replaces the keyword array, but the header is built only once.
            // Later replies therefore change titleArray and not the buttons.
            m_titleArray = Json::array(Json::at(reply, "data"));
            if (m_tableView->tableHeaderView())
                return;
            const int screenWidth = width() > 0 ? width() : Window::kWidth;
            const int screenHeight = height() > 0 ? height() : Window::kHeight;
            auto* header = new QWidget;
            header->setAutoFillBackground(true);
            header->setPalette(QPalette(Qt::white));
            // The header spans the full screen height, not just the keyword rows.
            header->resize(screenWidth, screenHeight);
            // The title and the keyword buttons are made but left out of
            // sight: the header shows empty.
            auto* title = new QLabel(QStringLiteral("热门搜索"), header);
            title->hide();
            for (int i = 0; i < m_titleArray.size(); ++i) {
                auto* button = new QPushButton(Json::text(Json::at(m_titleArray.at(i), "cate_name")), header);
                button->setGeometry(keywordFrame(i, screenWidth));
                button->setStyleSheet(QStringLiteral(
                    "QPushButton { color: #555555; background: white; border: 1px solid rgb(222,51,77); border-radius: 5px; }"));
                button->hide();
            }
            m_tableView->setTableHeaderView(header);
        },
        [this](const NetError&) { hideLoading(); });
}

int SearchViewController::numberOfRows(TableView*, int)
{
    return 0;
}

QWidget* SearchViewController::cellForRow(TableView*, const IndexPath&)
{
    return nullptr;
}
