// The keyboard on the phone window: reading order, lists that bring rows in
// and hand the focus on when their rows are reused, keys that press and go
// back, overlays that take and give back the focus.
#include "common/controls/CommonPickerView.h"
#include "core/views/CallSellerView.h"
#include "personal/me/PhoneAlertView.h"
#include "personal/older/cityView.h"
#include "personal/profile/DatePickerView.h"
#include "platform/overlay/AlertView.h"
#include "platform/overlay/BottomSheet.h"
#include "platform/overlay/ProgressHUD.h"
#include "platform/table/TableView.h"
#include "platform/table/TableViewCell.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/CycleBannerView.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/Window.h"
#include "support/HeldReader.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTest>

using namespace testsupport;

namespace {

const QString kRowReuse = QStringLiteral("row");

// A row that is one control named after its record.
class RowCell : public TableViewCell {
public:
    RowCell() { Accessibility::makeButton(this, QString()); }
};

// Rows of buttons; every `gap`-th row (when set) is a plain, unpressable one.
class ButtonRows : public TableViewDataSource {
public:
    int count = 40;
    int gap = 0;
    int numberOfRows(TableView*, int) override { return count; }
    QWidget* cellForRow(TableView* table, const IndexPath& ip) override
    {
        auto* cell = static_cast<RowCell*>(table->dequeueReusableCell(kRowReuse));
        if (!cell) {
            cell = new RowCell;
            cell->setReuseIdentifier(kRowReuse);
        }
        const bool plain = gap > 0 && ip.row % gap != 0;
        cell->setAccessibleName(plain ? QString() : renamed.value(ip.row, QStringLiteral("行%1").arg(ip.row)));
        Accessibility::setPressAction(cell, plain ? std::function<void()>() : [this, ip] { pressed << ip.row; });
        return cell;
    }
    QList<int> pressed;
    QMap<int, QString> renamed;
};

// A row with nothing to press (a message): named, words in a label, no
// selection look, in a list with no didSelect.
class MessageCell : public TableViewCell {
public:
    MessageCell()
        : m_words(new QLabel(this))
    {
        setSelectionStyle(SelectionStyle::None);
        m_words->setGeometry(10, 10, 300, 40);
    }
    void setMessage(const QString& words)
    {
        m_words->setText(words);
        setAccessibleName(words);
    }

private:
    QLabel* m_words;
};

class MessageRows : public TableViewDataSource {
public:
    int count = 10;
    int numberOfRows(TableView*, int) override { return count; }
    QWidget* cellForRow(TableView* table, const IndexPath& ip) override
    {
        auto* cell = static_cast<MessageCell*>(table->dequeueReusableCell(kRowReuse));
        if (!cell) {
            cell = new MessageCell;
            cell->setReuseIdentifier(kRowReuse);
        }
        cell->setMessage(QStringLiteral("行%1").arg(ip.row));
        return cell;
    }
};

class KeyboardNavigationTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        window = new Window;
        window->makeKeyAndVisible();
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    }
    void TearDown() override
    {
        delete window.data();
        AppTest::TearDown();
    }

    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* to = QApplication::focusWidget();
        QTest::keyClick(to ? to : window.data(), Qt::Key(key), mods);
    }
    static QString focusedName()
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w->accessibleName() : QString();
    }
    QPushButton* button(const QString& name, const QRect& geometry, QWidget* parent = nullptr)
    {
        auto* b = new QPushButton(name, parent ? parent : window.data());
        b->setAccessibleName(name);
        b->setGeometry(geometry);
        b->show();
        return b;
    }
    TableView* table(ButtonRows* rows, int rowHeight = 50)
    {
        auto* t = new TableView(window);
        t->setGeometry(0, 50, Window::kWidth, 400);
        t->setRowHeight(rowHeight);
        t->setDataSource(rows);
        t->reloadData();
        t->show();
        return t;
    }

    QPointer<Window> window;
};

} // namespace

TEST_F(KeyboardNavigationTest, TabWalksControlsInReadingOrder)
{
    // Made out of order; read top to bottom, then left to right. A hidden,
    // disabled or clipped control is passed by; a plain widget is no stop.
    button(QStringLiteral("右下"), {200, 300, 80, 30});
    button(QStringLiteral("左下"), {10, 305, 80, 30}); // a little lower, the same line
    button(QStringLiteral("上"), {100, 10, 80, 30});
    button(QStringLiteral("藏"), {10, 100, 80, 30})->hide();
    button(QStringLiteral("灰"), {100, 100, 80, 30})->setEnabled(false);
    auto* clip = new QWidget(window);
    clip->setGeometry(0, 150, 375, 40);
    clip->show();
    button(QStringLiteral("框外"), {0, 60, 80, 30}, clip);
    button(QStringLiteral("框内"), {0, 5, 80, 30}, clip);
    auto* tile = new QWidget(window);
    tile->setGeometry(300, 10, 40, 40);
    tile->show();
    int pressed = 0;
    Accessibility::makeButton(tile, QStringLiteral("格"), [&] { ++pressed; });
    (new QWidget(window))->setGeometry(0, 200, 50, 50);

    const QStringList expected{QStringLiteral("上"), QStringLiteral("格"), QStringLiteral("框内"),
                               QStringLiteral("左下"), QStringLiteral("右下")};
    QStringList forward;
    for (int i = 0; i < expected.size(); ++i) {
        press(Qt::Key_Tab);
        forward << focusedName();
    }
    EXPECT_EQ(forward, expected);
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), expected.first()) << "the walk goes round";
    press(Qt::Key_Backtab);
    EXPECT_EQ(focusedName(), expected.last());

    // Enter and Space press a control that is no button, as a tap does.
    while (focusedName() != QStringLiteral("格"))
        press(Qt::Key_Tab);
    press(Qt::Key_Return);
    press(Qt::Key_Space);
    press(Qt::Key_Enter);
    EXPECT_EQ(pressed, 3);
    // A control the keyboard reaches says it can take the focus.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(tile)->state().focusable);
}

TEST_F(KeyboardNavigationTest, ListsBringInTheRowsTheKeyboardWalksTo)
{
    struct Case {
        const char* name;
        int gap; // every gap-th row is a control (0: every row)
        int key;
        Qt::KeyboardModifiers mods;
    };
    const Case cases[] = {
        {"Tab, every row", 0, Qt::Key_Tab, Qt::NoModifier},
        {"Down, every row", 0, Qt::Key_Down, Qt::NoModifier},
        // Rows that take no focus lie between, many screens of them.
        {"Tab past plain rows", 13, Qt::Key_Tab, Qt::NoModifier},
        {"Down past plain rows", 13, Qt::Key_Down, Qt::NoModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonRows rows;
        rows.gap = c.gap;
        TableView* list = table(&rows);
        QPushButton* after = button(QStringLiteral("之后"), {0, 500, 100, 40});
        list->cellForRow({0, 0})->setFocus();
        QStringList walked;
        for (int i = 0; i < 60 && focusedName() != QStringLiteral("之后"); ++i) {
            walked << focusedName();
            // The focused row is wholly on screen.
            QWidget* w = QApplication::focusWidget();
            const QRect r(w->mapTo(list, QPoint(0, 0)), w->size());
            EXPECT_TRUE(list->rect().contains(r)) << focusedName().toStdString();
            press(c.key, c.mods);
            if (c.key == Qt::Key_Down && focusedName() == walked.last())
                break; // the list's end: arrows stay in the list
        }
        const int step = c.gap > 0 ? c.gap : 1;
        QStringList expected;
        for (int row = 0; row < rows.count; row += step)
            expected << QStringLiteral("行%1").arg(row);
        EXPECT_EQ(walked.join(QLatin1Char(',')).toStdString(), expected.join(QLatin1Char(',')).toStdString());
        if (c.key == Qt::Key_Tab) {
            EXPECT_EQ(QApplication::focusWidget(), after) << "Tab leaves the list at its end";
            // Back into it from below: its last control, scrolled in.
            press(Qt::Key_Backtab);
            EXPECT_EQ(focusedName(), expected.last());
            press(Qt::Key_Up);
            EXPECT_EQ(focusedName(), expected.value(expected.size() - 2));
        }
        delete list;
        delete after;
    }
}

// Every row is walked by the arrows and the page keys, the list scrolling
// as they go, rows with nothing to press too (ten messages, four on screen).
TEST_F(KeyboardNavigationTest, ListKeysWalkEveryRow)
{
    struct Case {
        const char* name;
        bool messages; // rows with nothing to press, else buttons
        int from;
        QList<int> keys;
        QList<int> expected; // the row focused after each key
        int count = 10;
    };
    const Case cases[] = {
        {"Down through messages", true, 0, QList<int>(9, Qt::Key_Down), {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"Down stays at the last message", true, 9, {Qt::Key_Down}, {9}},
        {"Up back through messages", true, 9, {Qt::Key_Up, Qt::Key_Up}, {8, 7}},
        // A list 400 high, rows of 90: a page on is four rows on.
        {"Page keys over messages", true, 0, {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp},
         {4, 8, 9, 4}},
        {"End and Home over messages", true, 2, {Qt::Key_End, Qt::Key_Home}, {9, 0}},
        {"Page keys over buttons", false, 0, {Qt::Key_PageDown, Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home},
         {4, 9, 4, 0}},
        // Far apart: every row widget is reused on the way.
        {"End and Home over a long list", true, 0, {Qt::Key_End, Qt::Key_Home, Qt::Key_End}, {39, 0, 39}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRows messages;
        messages.count = c.count;
        ButtonRows buttons;
        buttons.count = c.count;
        auto* list = new TableView(window);
        list->setGeometry(0, 50, Window::kWidth, 400);
        list->setRowHeight(90);
        list->setDataSource(c.messages ? static_cast<TableViewDataSource*>(&messages) : &buttons);
        list->reloadData();
        list->show();
        list->setContentOffset(QPointF(0, qMin(list->maximumOffsetY(), list->rectForRow({0, c.from}).top() * 1.0)));
        ASSERT_NE(list->cellForRow({0, c.from}), nullptr);
        KeyboardNavigation::giveFocus(list->cellForRow({0, c.from}));
        ASSERT_EQ(focusedName(), QStringLiteral("行%1").arg(c.from));
        int at = c.from;
        for (int i = 0; i < c.keys.size(); ++i) {
            QWidget* before = QApplication::focusWidget();
            press(c.keys.at(i));
            EXPECT_EQ(focusedName(), QStringLiteral("行%1").arg(c.expected.at(i))) << "after key " << i;
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            // A reader that knows the widget as the focused row would not
            // say the row it now shows.
            if (c.expected.at(i) != at)
                EXPECT_NE(w, before) << "after key " << i << ": the same widget, reused";
            at = c.expected.at(i);
            EXPECT_TRUE(list->rect().contains(QRect(w->mapTo(list, QPoint(0, 0)), w->size())))
                << "the focused row is wholly on screen";
        }
        delete list;
    }
}

// A row with nothing to press is reached by Tab and read as one element,
// not as a button.
TEST_F(KeyboardNavigationTest, RowsWithNothingToPressAreReached)
{
    QPushButton* before = button(QStringLiteral("之前"), {0, 0, 100, 40});
    MessageRows messages;
    messages.count = 3;
    auto* list = new TableView(window);
    list->setGeometry(0, 50, Window::kWidth, 400);
    list->setRowHeight(90);
    list->setDataSource(&messages);
    list->reloadData();
    list->show();
    KeyboardNavigation::giveFocus(before);
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), QStringLiteral("行0"));
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_TRUE(row->state().focusable);
    EXPECT_TRUE(row->state().focused);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("行0"));
    ASSERT_TRUE(row->actionInterface());
    EXPECT_FALSE(row->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
        << "nothing to press";
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), QStringLiteral("行1"));

    delete list;
}

// A reload keeps each row's widget in its place and the focus where it was;
// a reader hears of it only when the focused row's words changed (an order
// cancelled), once, as that row's new name: no focus moving away and back,
// no other order's name.
TEST_F(KeyboardNavigationTest, AReloadIsHeardOnlyForWhatChanged)
{
    struct Case {
        const char* name;
        QMap<int, QString> renamed;
        QStringList heard;
    };
    const Case cases[] = {
        {"nothing changed", {}, {}},
        // Told as a new object taking the focus: a reader holding the old
        // one would take it as nothing new.
        {"the focused row changed", {{3, QStringLiteral("行3 已取消")}}, {QStringLiteral("focus 行3 已取消")}},
        {"another row changed", {{5, QStringLiteral("行5 已取消")}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldReader reader;
        ButtonRows rows;
        TableView* list = table(&rows);
        KeyboardNavigation::giveFocus(list->cellForRow({0, 3}));
        QList<QWidget*> before;
        for (const IndexPath& ip : list->indexPathsForVisibleRows())
            before << list->cellForRow(ip);
        QWidget* focused = QApplication::focusWidget();

        QStringList heard;
        Accessibility::UnheardEvents listen([&](const QAccessibleEvent& event) {
            const QString name = event.accessibleInterface() ? event.accessibleInterface()->text(QAccessible::Name)
                                                             : QString();
            if (event.type() == QAccessible::Focus)
                heard << QStringLiteral("focus ") + name;
            else if (event.type() == QAccessible::NameChanged && event.object() == QApplication::focusWidget())
                heard << QStringLiteral("name ") + name;
            return false;
        });
        rows.renamed = c.renamed;
        const QAccessible::Id idBefore = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(focused));
        list->reloadData();
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(QApplication::focusWidget(), focused);
        const QAccessible::Id idAfter = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(focused));
        EXPECT_EQ(idAfter != idBefore, !c.heard.isEmpty()) << "a new object only for a row that changed";
        QList<QWidget*> after;
        for (const IndexPath& ip : list->indexPathsForVisibleRows())
            after << list->cellForRow(ip);
        EXPECT_EQ(after, before) << "every row keeps its widget";
        delete list;
    }
}

TEST_F(KeyboardNavigationTest, ReusedRowsHandTheFocusOn)
{
    ButtonRows rows;
    TableView* list = table(&rows);
    press(Qt::Key_Tab);
    ASSERT_EQ(focusedName(), QStringLiteral("行0"));
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Down);
    ASSERT_EQ(focusedName(), QStringLiteral("行3"));

    // A reload (a route chosen, say) gives the row back its focus, whichever
    // reused widget now shows it.
    rows.count = 41;
    list->reloadData();
    EXPECT_EQ(focusedName(), QStringLiteral("行3"));
    EXPECT_EQ(list->indexPathForCell(QApplication::focusWidget()), (IndexPath{0, 3}));

    // Scrolled away by a wheel: the focus goes to a row on screen, not to a
    // reused widget that now shows another record.
    list->setContentOffset(QPointF(0, 50 * 20));
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    const auto ip = list->indexPathForCell(w);
    ASSERT_TRUE(ip.has_value());
    EXPECT_EQ(w->accessibleName(), QStringLiteral("行%1").arg(ip->row));
    EXPECT_TRUE(list->rect().contains(QRect(w->mapTo(list, QPoint(0, 0)), w->size())));
    EXPECT_EQ(ip->row, 20) << "the first row on screen, as the lost one was above";

    // Enter presses the focused row.
    press(Qt::Key_Return);
    EXPECT_EQ(rows.pressed, QList<int>{20});

    // The focused row removed (an order deleted): the focus goes to the row
    // that takes its place, or, when it was the last, to the one above.
    struct Removal {
        const char* name;
        int focused;
        int after; // rows are named by their place
    };
    const Removal removals[] = {
        {"a middle row", 20, 20},
        {"the last row", 39, 38},
    };
    for (const Removal& r : removals) {
        SCOPED_TRACE(r.name);
        list->setContentOffset(list->rectForRow({0, r.focused}).topLeft());
        ASSERT_NE(list->cellForRow({0, r.focused}), nullptr);
        KeyboardNavigation::giveFocus(list->cellForRow({0, r.focused}));
        ASSERT_EQ(focusedName(), QStringLiteral("行%1").arg(r.focused));
        rows.count -= 1;
        list->reloadData();
        EXPECT_EQ(focusedName(), QStringLiteral("行%1").arg(r.after));
        press(Qt::Key_Up);
        EXPECT_EQ(focusedName(), QStringLiteral("行%1").arg(r.after - 1)) << "the walk goes on from there";
    }
    delete list;
}

TEST_F(KeyboardNavigationTest, OverlaysTakeTheFocusAndEscapeCancelsThem)
{
    QPushButton* under = button(QStringLiteral("底下"), {10, 10, 100, 40});
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), under);

    int answered = -1;
    auto* alert = new AlertView(QString(), QStringLiteral("确定删除吗"), QStringLiteral("取消"),
                                {QStringLiteral("删除")}, [&](int index) { answered = index; });
    alert->show(window);
    // The alert says its message; the focus goes to its first button and
    // Tab stays within it.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(alert)->role(), QAccessible::AlertMessage);
    EXPECT_EQ(focusedName(), QStringLiteral("取消"));
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), QStringLiteral("删除"));
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), QStringLiteral("取消"));
    // Escape is its cancel button; the focus goes back where it was.
    press(Qt::Key_Escape);
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(QApplication::focusWidget(), under);

    auto* sheet = new BottomSheet;
    auto* content = new QWidget;
    content->setFixedHeight(120);
    auto* inSheet = button(QStringLiteral("分享"), {10, 10, 100, 40}, content);
    sheet->setContent(content);
    bool closed = false;
    sheet->closedByTap = [&] { closed = true; };
    sheet->show(window);
    EXPECT_EQ(QApplication::focusWidget(), inSheet);
    press(Qt::Key_Escape);
    EXPECT_TRUE(closed);
    EXPECT_EQ(QApplication::focusWidget(), under);

    // A tip neither takes the focus nor keeps the keyboard from the screen;
    // a screen reader hears it as a notice.
    auto* tip = new ProgressHUD(window);
    tip->setMode(ProgressHUD::Mode::Text);
    tip->setLabelText(QStringLiteral("删除成功"));
    tip->show(false);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(tip)->role(), QAccessible::Notification);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(tip)->text(QAccessible::Name), QStringLiteral("删除成功"));
    EXPECT_EQ(QApplication::focusWidget(), under);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), under) << "the only control, reached again";
}

// The app's own sheets and alerts go on Escape as their cancel would, and
// give the focus back.
TEST_F(KeyboardNavigationTest, EveryOverlayGoesOnEscape)
{
    QPushButton* under = button(QStringLiteral("底下"), {10, 10, 100, 40});
    struct Case {
        const char* name;
        std::function<Overlay*()> show;
    };
    const Case cases[] = {
        {"call sheet",
         [&]() -> Overlay* {
             auto* v = new CallSellerView(QStringLiteral("0755-88888888"));
             v->attach(window);
             v->show();
             return v;
         }},
        {"telephone alert",
         [&]() -> Overlay* {
             auto* v = new PhoneAlertView;
             v->attach(window);
             v->show();
             return v;
         }},
        {"gender picker",
         [&]() -> Overlay* {
             auto* v = new CommonPickerView(QStringLiteral("选择性别"), {QStringLiteral("男"), QStringLiteral("女")});
             v->show();
             return v;
         }},
        {"region picker",
         [&]() -> Overlay* {
             auto* v = new CommonPickerView(QStringLiteral("选择省"), {QStringLiteral("广东省"), QStringLiteral("湖南省")});
             v->show();
             return v;
         }},
        {"date picker",
         [&]() -> Overlay* {
             auto* v = new DatePickerView;
             v->show();
             return v;
         }},
        {"region wheels",
         [&]() -> Overlay* {
             auto* v = new cityView;
             v->show(window);
             return v;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardNavigation::giveFocus(under);
        QPointer<Overlay> overlay = c.show();
        ASSERT_TRUE(overlay);
        ASSERT_TRUE(overlay->isVisible());
        EXPECT_TRUE(overlay->isAncestorOf(QApplication::focusWidget())) << "the overlay takes the focus";
        press(Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_TRUE(!overlay || overlay->isRemoved() || !overlay->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), under);
        if (overlay)
            delete overlay.data();
    }
}

TEST_F(KeyboardNavigationTest, TheRingMarksKeyboardFocusOnly)
{
    QPushButton* b = button(QStringLiteral("按钮"), {50, 50, 100, 40});
    auto ring = [&]() -> QWidget* {
        QWidget* r = window->findChild<QWidget*>(QStringLiteral("focusRing"));
        return r && r->isVisible() ? r : nullptr;
    };
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), b);
    ASSERT_NE(ring(), nullptr);
    EXPECT_TRUE(ring()->geometry().contains(b->geometry()));
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(ring(), nullptr) << "a tap puts the ring away";
    press(Qt::Key_Tab);
    EXPECT_NE(ring(), nullptr);

    // On a red control over red (the header's gear, 买单), a ring in the
    // brand's red alone would not show: a white line runs inside it.
    const QColor red(246, 65, 64);
    const QColor before = KeyboardNavigation::focusRingColor();
    KeyboardNavigation::setFocusRingColor(red);
    auto* header = new QWidget(window);
    header->setGeometry(0, 100, Window::kWidth, 120);
    header->setStyleSheet(QStringLiteral("background: rgb(246,65,64);"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->show();
    QPushButton* gear = button(QStringLiteral("设置"), {150, 40, 60, 40}, header);
    gear->setStyleSheet(QStringLiteral("background: rgb(246,65,64); border: none;"));
    KeyboardNavigation::giveFocus(gear);
    ASSERT_NE(ring(), nullptr);
    const QImage shot = window->grab().toImage();
    const QRect g(gear->mapTo(window, QPoint(0, 0)), gear->size());
    struct Side {
        const char* name;
        QPoint from;
        QPoint step; // outwards
    };
    const Side sides[] = {
        {"left", {g.left() - 1, g.center().y()}, {-1, 0}},
        {"right", {g.right() + 1, g.center().y()}, {1, 0}},
        {"top", {g.center().x(), g.top() - 1}, {0, -1}},
        {"bottom", {g.center().x(), g.bottom() + 1}, {0, 1}},
    };
    for (const Side& side : sides) {
        SCOPED_TRACE(side.name);
        bool light = false;
        QPoint p = side.from * shot.devicePixelRatio();
        for (int i = 0; i < 6 * shot.devicePixelRatio(); ++i, p += side.step) {
            const QColor c = shot.pixelColor(p);
            light = light || (c.red() > 200 && c.green() > 200 && c.blue() > 200);
        }
        EXPECT_TRUE(light) << "a light line beside the control";
    }
    KeyboardNavigation::setFocusRingColor(before);

    // The banner's current page dot, red on a red picture, has a white ring.
    QPixmap dot(7, 7);
    dot.fill(red);
    auto* banner = new CycleBannerView(header);
    banner->setGeometry(0, 0, Window::kWidth, 100);
    banner->setPlaceholderImage(dot.scaled(Window::kWidth, 100));
    banner->setCurrentPageDotImage(dot);
    banner->setPageDotImage(dot);
    banner->setImageURLStringsGroup({QString(), QString(), QString()});
    banner->show();
    ASSERT_TRUE(banner->isPageControlShown());
    const QImage dots = banner->grab(QRect(0, 70, Window::kWidth, 30)).toImage();
    int white = 0;
    for (int y = 0; y < dots.height(); ++y) {
        for (int x = 0; x < dots.width(); ++x) {
            const QColor c = dots.pixelColor(x, y);
            white += c.red() > 200 && c.green() > 200 && c.blue() > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 4);
}

// A desktop dialog of Qt's own (the photo file dialog) keeps its own Tab:
// its sidebar and its file list are reached as its controls.
TEST_F(KeyboardNavigationTest, TheFileDialogWalksItsOwnControls)
{
    QFileDialog dialog(window, QStringLiteral("选择图片"), home());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return dialog.isActiveWindow(); }));
    QWidget* sidebar = dialog.findChild<QWidget*>(QStringLiteral("sidebar"));
    // The list or the detail view, whichever the dialog shows.
    QWidget* files = dialog.findChild<QWidget*>(QStringLiteral("listView"));
    if (!files || !files->isVisible())
        files = dialog.findChild<QWidget*>(QStringLiteral("treeView"));
    ASSERT_TRUE(sidebar && files);
    bool sidebarReached = false;
    bool filesReached = false;
    for (int i = 0; i < 30 && !(sidebarReached && filesReached); ++i) {
        press(Qt::Key_Tab);
        sidebarReached = sidebarReached || QApplication::focusWidget() == sidebar;
        filesReached = filesReached || QApplication::focusWidget() == files;
    }
    EXPECT_TRUE(sidebarReached);
    EXPECT_TRUE(filesReached);
}
