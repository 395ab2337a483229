/*
 * Draws a three-column filter bar and the drop-down lists of the open column, asking a data source
 * for counts and titles and telling a delegate of each pick. Category and district each have a
 * first list on the left half and, on the right half, a second list with the children of the
 * picked first-level row. Sort has one full-width list. Opening grows the view over the rest of
 * its parent, hides the covered siblings from readers, holds the keys and animates the lists down;
 * bgAction undoes each step. Picks are kept per column in m_row and m_item, where -1 means none.
 */
#include "stores/merchants/YMDropMenuView.h"

#include "common/lists/KPButton.h"
#include "core/shell/Brand.h"
#include "platform/table/TableView.h"
#include "platform/table/TableViewCell.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/Labels.h"
#include "stores/home/HomeNavigationBar.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>

namespace {

const QString kCell = QStringLiteral("cellIdent");
const QColor kLine(218, 218, 218);
const QColor kTitleColor(156, 156, 156);
const QColor kSecondListColor(230, 230, 230);
const QColor kSecondCellColor(233, 233, 233);
const QColor kSecondPickedColor(225, 225, 225);
const QColor kFirstPickedColor(233, 233, 233);
const QColor kVeil(26, 26, 26); // white level 0.1
// Marks the siblings this menu hid from readers, so closing restores only those and not ones
// hidden by other code.
const char* const kCoveredProperty = "_coveredByDropMenu";
// Scaled by the open progress: at half open the alpha is 0.15.
constexpr qreal kVeilAlpha = 0.3;
constexpr int kAnnounceAgainMs = 500;

struct ColumnLook {
    const char* image;
    const char* highlighted;
    const char* title;
    const char* accessible;
};
// Indexed by column number 0 to 2 in buildButtons: normal image, highlighted image, initial title
// and reader description.
const ColumnLook kColumns[] = {
    {"chose_class_n", "chose_class_s", "分类", "分类筛选"},
    {"chose_range_n", "chose_range_s", "全城", "区域筛选"},
    {"chose_rank_n", "chose_rank_s", "排序", "排序方式"},
};

// One row of a menu list: its title; a picked row shows its tick colours.
class DropMenuCell : public TableViewCell {
public:
    DropMenuCell()
        : m_label(makeLabel(this, 16, QColor(1, 1, 1)))
    {
        setSelectionStyle(SelectionStyle::None);
        // No highlight on tap, but a row all the same: a reader must offer it.
        Accessibility::makeButton(this, QString());
    }

    // First-level rows are white and second-level rows grey, each a shade different when picked. A
    // picked row's title takes the brand colour.
    void setRow(const QString& title, bool secondLevel, bool picked)
    {
        m_label->setText(title);
        setAccessibleName(title);
        setBackgroundColor(secondLevel ? (picked ? kSecondPickedColor : kSecondCellColor)
                                       : (picked ? kFirstPickedColor : QColor(Qt::white)));
        m_label->setStyleSheet(QStringLiteral("color: %1;").arg((picked ? Brand::color() : QColor(1, 1, 1)).name()));
    }

    void prepareForReuse() override
    {
        TableViewCell::prepareForReuse();
        // A reused cell starts blank and unpicked until cellForRow fills it.
        setRow(QString(), false, false);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        TableViewCell::resizeEvent(event);
        // The label is inset 15 pixels on the left and 5 on the right, and its width never goes
        // below zero.
        m_label->setGeometry(15, 0, qMax(0, width() - 20), height());
    }

private:
    QLabel* m_label;
};

} // namespace

YMDropMenuView::YMDropMenuView(QWidget* parent) : QWidget(parent)
{
    // Closed, the view is just the bar. Without a parent it takes a width of 375.
    resize(parent ? parent->width() : 375, kHeight);
    buildButtons();
    buildLists();
}

YMDropMenuView::~YMDropMenuView()
{
    // Cleared first so the lists, destroyed later as children, keep no data source pointing at
    // this menu.
    for (TableView* list : {m_left1, m_left2, m_center1, m_center2, m_right1})
        list->setDataSource(nullptr);
    // A menu that goes open gives readers back what it covered.
    if (std::find(m_open.begin(), m_open.end(), true) != m_open.end())
        coverForReaders(false);
}

// --- building ---------------------------------------------------------------

void YMDropMenuView::buildButtons()
{
    for (int column = 0; column < ColumnCount; ++column) {
        const ColumnLook& look = kColumns[column];
        // The tap control takes the clicks and carries the reader name and description. The
        // KPButton inside only draws, and mouse events pass through it.
        auto* tap = new HomeBarControl(this);
        tap->setFocusPolicy(Qt::NoFocus);
        tap->setAccessibleDescription(QString::fromUtf8(look.accessible));
        auto* button = new KPButton(tap);
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        button->setImage(Images::named(QString::fromLatin1(look.image)));
        button->setHighlightedImage(Images::named(QString::fromLatin1(look.highlighted)));
        QFont font = button->textLabel()->font();
        font.setPixelSize(15);
        button->textLabel()->setFont(font);
        auto* fill = new QHBoxLayout(tap);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(button);
        connect(tap, &QAbstractButton::clicked, this, [this, column] { buttonAction(column); });
        // Heard as a menu's button: collapsed, or expanded while its panel is down.
        Accessibility::setExpanded(tap, false);
        // m_titles holds the tap controls, used for focus and readers; m_buttons holds the drawn
        // buttons, whose label is the title.
        m_titles[size_t(column)] = tap;
        m_buttons[size_t(column)] = button;
        setTitle(column, QString::fromUtf8(look.title));
        setHighlighted(column, false);
    }
}

void YMDropMenuView::buildLists()
{
    // The area below the bar: a tap there closes the open panel.
    m_bgButton = new HomeBarControl(this);
    m_bgButton->setFocusPolicy(Qt::NoFocus);
    m_bgButton->setAccessibleName(QStringLiteral("关闭筛选"));
    connect(m_bgButton, &QAbstractButton::clicked, this, [this] { bgAction(); });
    // Later lists lie above earlier ones.
    m_left1 = makeList(false);
    m_left2 = makeList(true);
    m_center1 = makeList(false);
    m_center2 = makeList(true);
    m_right1 = makeList(false);
    // The menu starts closed at bar height, with the background hidden.
    setFullHeight(false);
}

TableView* YMDropMenuView::makeList(bool secondLevel)
{
    // Beside the background, not inside it: a tap a row leaves unaccepted
    // must not reach the background and close the panel.
    auto* list = new TableView(this);
    list->setRowHeight(kRowHeight);
    if (secondLevel) {
        list->setAutoFillBackground(true);
        QPalette palette = list->palette();
        palette.setColor(QPalette::Window, kSecondListColor);
        list->setPalette(palette);
    }
    list->setDataSource(this);
    // The list is captured so didSelectRow can tell which column and which level the row came
    // from.
    list->setDidSelectRow([this, list](const IndexPath& indexPath) { didSelectRow(list, indexPath.row); });
    // Lists stay hidden at zero size until layoutLists gives the shown column's lists their
    // height.
    list->resize(0, 0);
    list->hide();
    return list;
}

void YMDropMenuView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Example: a width of 375 gives a third of 125. The titles sit at x 0 width 125, x 126 width
    // 124, and x 251 width 124, the last taking what remains. This leaves one-pixel gaps at 125
    // and 250 for the dividers paintEvent draws.
    const int third = width() / 3;
    for (int column = 0; column < ColumnCount; ++column) {
        const int x = column * third + (column > 0 ? 1 : 0);
        m_titles[size_t(column)]->setGeometry(x, 0, column == ColumnCount - 1 ? width() - x : third - (column > 0 ? 1 : 0), kHeight);
    }
    // The background fills everything below the bar and has zero height when closed.
    m_bgButton->setGeometry(0, kHeight, width(), qMax(0, height() - kHeight));
    layoutLists(m_progress);
}

void YMDropMenuView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), kHeight), Qt::white);
    const int third = width() / 3;
    for (int column = 1; column < ColumnCount; ++column)
        p.fillRect(QRect(column * third, 12, 1, 25), kLine);
    p.fillRect(QRectF(0, kHeight - 0.5, width(), 0.5), kLine);
    // The veil covers the area below the bar only while the view is expanded, and it deepens as
    // the lists come down.
    if (height() > kHeight && m_progress > 0) {
        QColor veil = kVeil;
        veil.setAlphaF(float(kVeilAlpha * m_progress));
        p.fillRect(QRect(0, kHeight, width(), height() - kHeight), veil);
    }
}

// --- titles -----------------------------------------------------------------

void YMDropMenuView::setTitle(int column, const QString& title)
{
    KPButton* button = m_buttons[size_t(column)];
    button->textLabel()->setText(title);
    button->textLabel()->adjustSize();
    // The tap control's accessible name follows the title, so a reader says the current pick.
    m_titles[size_t(column)]->setAccessibleName(title);
}

void YMDropMenuView::setHighlighted(int column, bool highlighted)
{
    KPButton* button = m_buttons[size_t(column)];
    button->setHighlighted(highlighted);
    // A colour of its own: styled ancestors would reset a palette.
    const QColor color = highlighted ? Brand::color() : kTitleColor;
    button->textLabel()->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

QString YMDropMenuView::title(int column) const
{
    if (column < 0 || column >= ColumnCount)
        return {};
    // The title is read back from the button's label.
    return m_buttons[size_t(column)]->textLabel()->text();
}

void YMDropMenuView::setItemName(const QString& name)
{
    setTitle(CategoryColumn, name);
}

void YMDropMenuView::setAreaName(const QString& name)
{
    setTitle(DistrictColumn, name);
}

void YMDropMenuView::setColumnTitle(int column, const QString& name)
{
    if (column >= 0 && column < ColumnCount)
        setTitle(column, name);
}

// --- state ------------------------------------------------------------------

int YMDropMenuView::currSelectRow(int column) const
{
    return column >= 0 && column < ColumnCount ? m_row[size_t(column)] : -1;
}

int YMDropMenuView::currSelectItem(int column) const
{
    return column >= 0 && column < ColumnCount ? m_item[size_t(column)] : -1;
}

int YMDropMenuView::currSelectRank(int column) const
{
    return column >= 0 && column < ColumnCount ? m_rank[size_t(column)] : -1;
}

void YMDropMenuView::clearSelection(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    // Only the stored pick is cleared; the lists are not reloaded here.
    m_row[size_t(column)] = -1;
    m_item[size_t(column)] = -1;
    m_rank[size_t(column)] = -1;
}

void YMDropMenuView::setSelection(int column, int row, int item)
{
    if (column < 0 || column >= ColumnCount)
        return;
    m_row[size_t(column)] = row;
    m_item[size_t(column)] = item;
    m_rank[size_t(column)] = -1;
    // Reloading the column's lists makes the picked rows' look follow the new selection at once.
    if (column == CategoryColumn) {
        m_left1->reloadData();
        m_left2->reloadData();
    } else if (column == DistrictColumn) {
        m_center1->reloadData();
        m_center2->reloadData();
    } else {
        m_right1->reloadData();
    }
}

bool YMDropMenuView::isOpen(int column) const
{
    return column >= 0 && column < ColumnCount && m_open[size_t(column)];
}

int YMDropMenuView::columnOf(const TableView* table) const
{
    // Any other table, m_right1 included, counts as the sort column.
    if (table == m_left1 || table == m_left2)
        return CategoryColumn;
    if (table == m_center1 || table == m_center2)
        return DistrictColumn;
    return SortColumn;
}

bool YMDropMenuView::isSecondList(const TableView* table) const
{
    return table == m_left2 || table == m_center2;
}

int YMDropMenuView::targetHeight(const TableView* list) const
{
    // Zero unless the list belongs to the shown column and that column is open. The sort list is
    // only as tall as its rows, up to the cap.
    if (columnOf(list) != m_shownColumn || !m_open[size_t(m_shownColumn)])
        return 0;
    if (list == m_right1)
        return std::min(m_rightHeight, kMaxListHeight);
    return kMaxListHeight;
}

// --- reloading --------------------------------------------------------------

void YMDropMenuView::reloadLeftTableView1() { m_left1->reloadData(); }
void YMDropMenuView::reloadLeftTableView2() { m_left2->reloadData(); }
void YMDropMenuView::reloadCenterTableView1() { m_center1->reloadData(); }
void YMDropMenuView::reloadCenterTableView2() { m_center2->reloadData(); }
void YMDropMenuView::reloadRightTableView1() { m_right1->reloadData(); }

std::optional<YMIndexPath> YMDropMenuView::countPath(const TableView* table) const
{
    const int column = columnOf(table);
    if (!isSecondList(table))
        return YMIndexPath{column, -1, -1, -1};
    const int row = m_row[size_t(column)];
    // A second list with no first-level row picked passes no path at all; whatever the data source
    // answers is clamped to zero below.
    if (row < 0)
        return std::nullopt;
    return YMIndexPath{column, row, -1, -1};
}

int YMDropMenuView::numberOfRows(TableView* table, int)
{
    // With no data source every list is empty, and a negative count reads as zero.
    const int count = m_dataSource ? std::max(0, m_dataSource->dropMenuViewNumberWithIndexPath(this, countPath(table))) : 0;
    // The sort list's layout height comes from its last count, rows times kRowHeight.
    if (table == m_right1)
        m_rightHeight = count * kRowHeight;
    return count;
}

int YMDropMenuView::heightForRow(TableView*, const IndexPath&)
{
    return kRowHeight;
}

QWidget* YMDropMenuView::cellForRow(TableView* table, const IndexPath& indexPath)
{
    auto* cell = static_cast<DropMenuCell*>(table->dequeueReusableCell(kCell));
    if (!cell) {
        cell = new DropMenuCell;
        cell->setReuseIdentifier(kCell);
    }
    const int column = columnOf(table);
    const bool second = isSecondList(table);
    // A second-list row is an item under the picked first-level row; a first-list row is the row
    // itself.
    const YMIndexPath path = second ? YMIndexPath{column, m_row[size_t(column)], indexPath.row, -1}
                                    : YMIndexPath{column, indexPath.row, -1, -1};
    // Without a data source a row shows its own number.
    const QString title = m_dataSource ? m_dataSource->dropMenuViewTitleWithIndexPath(this, path)
                                       : QString::number(indexPath.row);
    // A second list compares against m_item to mark its picked row, a first list against m_row.
    const bool picked = second ? indexPath.row == m_item[size_t(column)] : indexPath.row == m_row[size_t(column)];
    cell->setRow(title, second, picked);
    return cell;
}

// --- opening and closing ----------------------------------------------------

void YMDropMenuView::buttonAction(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    // Tapping the open column's title closes the panel.
    if (m_open[size_t(column)]) {
        m_open[size_t(column)] = false;
        bgAction();
        return;
    }
    // Remembered so bgAction can return the focus to this column's title.
    m_currSelectColumn = column;
    for (int c = 0; c < ColumnCount; ++c) {
        m_open[size_t(c)] = c == column;
        setHighlighted(c, c == column);
    }
    m_shownColumn = column;
    // Full height and raised before the covering, which judges what lies under the menu by its
    // place among the parent's children.
    setFullHeight(true);
    coverForReaders(true);
    for (int c = 0; c < ColumnCount; ++c)
        Accessibility::setExpanded(m_titles[size_t(c)], c == column);
    // The list behind is dimmed: the keys stay in the menu, as in a sheet.
    KeyboardNavigation::holdKeysIn(this, [this] { bgAction(); });
    animateTo(true);
}

void YMDropMenuView::bgAction()
{
    // Every column closes and loses its highlight, whichever one was open.
    for (int c = 0; c < ColumnCount; ++c) {
        m_open[size_t(c)] = false;
        setHighlighted(c, false);
    }
    KeyboardNavigation::releaseKeys(this);
    coverForReaders(false);
    for (QAbstractButton* title : m_titles)
        Accessibility::setExpanded(title, false);
    // The lists about to close held the focus: it goes back to the column
    // they belong to rather than to wherever the window puts it.
    QWidget* focus = QApplication::focusWidget();
    QAbstractButton* title = m_titles[size_t(m_currSelectColumn)];
    const bool onTitle = std::find(m_titles.begin(), m_titles.end(), focus) != m_titles.end();
    // Focus inside the lists, with the keyboard in use, goes back to the title. Focus already on a
    // title, with a reader active, is announced again so the collapse is heard.
    if (focus && !onTitle && isAncestorOf(focus) && KeyboardNavigation::keyboardInUse())
        KeyboardNavigation::giveFocus(title);
    else if (onTitle && KeyboardNavigation::keyboardInUse() && QAccessible::isActive())
        announceAgain(focus);
    // The view shrinks back to bar height only when this animation finishes.
    animateTo(false);
}

void YMDropMenuView::coverForReaders(bool covered)
{
    // What the panel drops over (the store list) is neither read nor reached
    // while it is down, as under a sheet; what lies above the menu (a tip)
    // stays. What was covered comes back wherever it has been raised to since.
    QWidget* host = parentWidget();
    if (!host)
        return;
    // Children listed before this menu count as under it; those after it are left alone.
    bool under = true;
    for (QObject* child : host->children()) {
        if (child == this)
            under = false;
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w == this || w->isWindow())
            continue;
        // Only siblings not already hidden are marked, so one hidden elsewhere stays hidden after
        // closing.
        if (covered && under && !Accessibility::isHiddenFromReaders(w)) {
            w->setProperty(kCoveredProperty, true);
            Accessibility::setHiddenFromReaders(w, true);
        } else if (!covered && w->property(kCoveredProperty).toBool()) {
            w->setProperty(kCoveredProperty, false);
            Accessibility::setHiddenFromReaders(w, false);
        }
    }
}

void YMDropMenuView::setFullHeight(bool full)
{
    QWidget* host = parentWidget();
    // Example: a parent 600 high with the menu at y 64 gives 536. The height is never less than
    // the bar.
    const int fullHeight = host ? host->height() - y() : height();
    resize(host ? host->width() : width(), full ? std::max(kHeight, fullHeight) : kHeight);
    // Closed, the background has no area; shown, a reader would still offer it.
    m_bgButton->setVisible(full);
    if (full)
        raise();
}

void YMDropMenuView::animateTo(bool open)
{
    // Stopping the previous animation keeps two from driving layoutLists at once. A stopped
    // animation emits no finished, so its end step is skipped.
    if (m_animation)
        m_animation->stop();
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(kAnimationMs);
    // An opening panel grows from nothing; a closing one shrinks from where it is.
    animation->setStartValue(open ? 0.0 : m_progress);
    animation->setEndValue(open ? 1.0 : 0.0);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        layoutLists(value.toReal());
    });
    connect(animation, &QVariantAnimation::finished, this, [this, open] {
        // Snaps to the exact end value, whatever the last tick was.
        layoutLists(open ? 1.0 : 0.0);
        if (!open) {
            // Once closed, no column is shown, so layoutLists hides every list and the view
            // returns to bar height.
            m_shownColumn = -1;
            setFullHeight(false);
        } else {
            focusOpenList();
        }
    });
    m_animation = animation;
    // The start value is laid out at once, before the first tick.
    layoutLists(open ? 0.0 : m_progress);
    // With DeleteWhenStopped the animation frees itself when it ends or is stopped.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void YMDropMenuView::announceAgain(QWidget* title)
{
    // The title keeps the focus as its panel closes, and nothing tells a
    // reader that it now reads collapsed (Qt passes on no such change); a
    // reader also keeps reviewing the open menu until the focus moves. So
    // the focus is told as passing through the bar back to the title: the
    // reader says the title again and reviews the screen afresh. A reader
    // drops a focus followed at once by another, hence the pause.
    QAccessibleEvent bar(this, QAccessible::Focus);
    QAccessible::updateAccessibility(&bar);
    // The title is the timer's context, so the callback is dropped if the title is destroyed
    // first.
    QTimer::singleShot(kAnnounceAgainMs, title, [title] {
        // During the pause the focus may have moved or the reader stopped; then nothing is
        // announced.
        if (QApplication::focusWidget() != title || !QAccessible::isActive())
            return;
        QAccessibleEvent back(title, QAccessible::Focus);
        QAccessible::updateAccessibility(&back);
    });
}

void YMDropMenuView::focusOpenList()
{
    // Opened from the keyboard: its list takes the focus at its pick (else
    // its first row), so the opening is heard and a reader's review is of
    // the open menu; Escape or a pick brings the focus back to the title.
    QWidget* focus = QApplication::focusWidget();
    const bool onTitle = std::find(m_titles.begin(), m_titles.end(), focus) != m_titles.end();
    // Only a keyboard opening with the focus still on a title moves the focus; a mouse opening
    // leaves it where it is.
    if (!KeyboardNavigation::keyboardInUse() || !onTitle || m_shownColumn < 0)
        return;
    // The first-level list of the shown column.
    TableView* list = m_shownColumn == CategoryColumn ? m_left1 : m_shownColumn == DistrictColumn ? m_center1 : m_right1;
    const int picked = m_row[size_t(m_shownColumn)];
    // The picked row's cell may not exist or may be out of view. In that case the first row takes
    // the focus.
    QWidget* row = picked >= 0 ? list->cellForRow(IndexPath{0, picked}) : nullptr;
    if (row && row->isVisibleTo(this)) {
        list->scrollToShow(row);
        KeyboardNavigation::giveFocus(row);
        return;
    }
    KeyboardNavigation::focusFirstIn(list);
}

void YMDropMenuView::layoutLists(qreal progress)
{
    m_progress = progress;
    // Second lists take the right half and first lists the left; the sort list spans the full
    // width.
    const int half = m_bgButton->width() / 2;
    const int full = m_bgButton->width();
    for (TableView* list : {m_left1, m_left2, m_center1, m_center2, m_right1}) {
        const bool shown = columnOf(list) == m_shownColumn;
        int target = 0;
        if (shown)
            target = list == m_right1 ? std::min(m_rightHeight, kMaxListHeight) : kMaxListHeight;
        // Example: a progress of 0.5 gives half the target height.
        const int height = int(target * progress);
        const int x = isSecondList(list) ? half : 0;
        const int w = list == m_right1 ? full : half;
        list->setGeometry(x, kHeight, shown ? w : 0, height);
        // A list at zero height is hidden, so it takes no focus and is not read.
        list->setVisible(shown && height > 0);
    }
    // Repaints so the veil matches the new progress.
    update();
}

// --- picking ----------------------------------------------------------------

void YMDropMenuView::didSelectRow(TableView* table, int row)
{
    const int column = columnOf(table);
    const bool second = isSecondList(table);
    // The path is built before the picks change, from the first-level row picked so far.
    const YMIndexPath path = second ? YMIndexPath{column, m_row[size_t(column)], row, -1}
                                    : YMIndexPath{column, row, -1, -1};
    // The column's title becomes the picked row's title.
    if (m_dataSource)
        setTitle(column, m_dataSource->dropMenuViewTitleWithIndexPath(this, path));

    // A pick in a second list or in the sort list is final: it is stored, the list redraws, and
    // the panel closes.
    if (second || table == m_right1) {
        if (second)
            m_item[size_t(column)] = row;
        else
            m_row[size_t(column)] = row;
        table->reloadData();
        bgAction();
    } else {
        // A first-level pick clears the item below it and keeps the panel open. Reloading the
        // second list makes it ask for the new row's children.
        m_row[size_t(column)] = row;
        m_item[size_t(column)] = -1;
        m_rank[size_t(column)] = -1;
        table->reloadData();
        (column == CategoryColumn ? m_left2 : m_center2)->reloadData();
    }
    // The delegate hears every pick, first-level ones included, after the menu has updated its own
    // state.
    if (m_delegate)
        m_delegate->dropMenuViewDidSelectWithIndexPath(this, path);
}
