/*
 * Checks ServerHtml::unescape against form-encoded server strings, including malformed escapes and
 * broken UTF-8. It also checks that ServerHtmlView caps the plain text of oversized pages and
 * wraps long words. The last test scrolls a focused view by key and listens for caret events,
 * checking that the caret lands on the first line shown and that readers hear of each move.
 */
#include "support/HeldReader.h"
#include "support/TestSupport.h"

#include "common/ServerHtml.h"
#include "platform/ui/Accessibility.h"

#include <QAccessible>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

namespace {

TEST(ServerHtmlTest, UnescapesAsTheServerEscapes)
{
    struct Case {
        const char* name;
        QString escaped;
        QString text;
    };
    // A percent not followed by two hex digits stays literal. In "%%41" the first percent stays
    // and the escape after it is decoded. An incomplete multibyte sequence gives replacement
    // characters and leaves the letters around it intact.
    const Case cases[] = {
        {"Chinese text", "%E5%85%B3%E4%BA%8E%E7%A6%BE%E6%82%A6%E5%9D%8A", QStringLiteral("关于禾悦坊")},
        {"HTML", "%3Cp%3E%E4%BD%A0%E5%A5%BD%3C%2Fp%3E", QStringLiteral("<p>你好</p>")},
        // The form encoding writes a space as "+" and a plus sign as "%2B":
        // a plus sign must survive, a "+" is no text of its own.
        {"plus sign", "C%2B%2B+and+1%2B1%3D2", QStringLiteral("C++ and 1+1=2")},
        {"space as +", "%E5%90%88%E4%BD%9C+1000%2B+%E5%AE%B6", QStringLiteral("合作 1000+ 家")},
        {"lower-case hex", "%e4%bd%a0", QStringLiteral("你")},
        {"text left unescaped", QStringLiteral("关于%20我们"), QStringLiteral("关于 我们")},
        {"percent at the end", "100%", "100%"},
        {"percent without hex", "%zz%4", "%zz%4"},
        {"percent before an escape", "%%41", "%A"},
        {"broken UTF-8 shows replacements, the rest stays", "a%E4%BDb", QStringLiteral("a\uFFFD\uFFFDb")},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ServerHtml::unescape(c.escaped), c.text);
    }
}

TEST(ServerHtmlTest, APageTooLongToLayOutIsCut)
{
    ServerHtmlView view;
    view.resize(375, 603);
    view.show();
    struct Case {
        const char* name;
        QString html;
        QString shownStart;
        qsizetype shownLength; // of the plain text
    };
    // A single unbroken run of 1 << 20 letters. The paragraph case repeats a short paragraph 1 <<
    // 17 times.
    const QString word(1 << 20, QLatin1Char('w'));
    const Case cases[] = {
        {"a page of ours", QStringLiteral("<p>关于禾悦坊</p><p>城市好店</p>"), QStringLiteral("关于禾悦坊"), 10},
        // One word of a megabyte held the app for minutes.
        {"one word of a megabyte", word, QStringLiteral("www"), ServerHtmlView::kLongestPage + 1},
        {"a megabyte of paragraphs", QStringLiteral("<p>好店</p>").repeated(1 << 17), QStringLiteral("好店"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.loadHTMLString(c.html);
        const QString text = view.document()->toPlainText();
        EXPECT_TRUE(text.startsWith(c.shownStart));
        // A shownLength of -1 skips the exact check. The upper bound below holds for every case.
        if (c.shownLength >= 0)
            EXPECT_EQ(text.size(), c.shownLength);
        EXPECT_LE(text.size(), ServerHtmlView::kLongestPage + 1);
    }
    // A word wider than the page breaks instead of running off its edge.
    EXPECT_EQ(view.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

} // namespace

namespace {

class ServerHtmlReadingTest : public testsupport::AppTest {};

} // namespace

// Scrolled by key, the page's caret follows the first whole line shown and
// readers are told, so that a reader reads from where the page is.
TEST_F(ServerHtmlReadingTest, TheCaretFollowsTheFirstLineShownAsKeysScroll)
{
    testsupport::HeldReader reader;
    QWidget* window = testsupport::showKeyWindow();
    auto* view = new ServerHtmlView(window);
    view->setGeometry(0, 64, 375, 300);
    // Sixty paragraphs overflow the 300-high view, so every key has room to scroll.
    QString html;
    for (int i = 1; i <= 60; ++i)
        html += QStringLiteral("<p>第%1条 本协议的条款</p>").arg(i);
    view->loadHTMLString(html);
    view->show();
    view->setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->hasFocus(); }));
    QList<int> told;
    // Records the cursor position of each caret-moved event sent for this view. Events from other
    // objects or of other types are ignored.
    Accessibility::UnheardEvents listen([&](const QAccessibleEvent& event) {
        if (event.type() == QAccessible::TextCaretMoved && event.object() == view)
            told << static_cast<const QAccessibleTextCursorEvent&>(event).cursorPosition();
        return false;
    });
    struct Case {
        const char* name;
        int key;
    };
    const Case cases[] = {{"Page Down", Qt::Key_PageDown}, {"Page Down again", Qt::Key_PageDown},
                          {"End", Qt::Key_End}, {"Page Up", Qt::Key_PageUp}, {"Home", Qt::Key_Home}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each key must scroll and must put the caret's rect, in viewport coordinates, within the
        // first two line heights. It must also send exactly one caret event carrying the text
        // cursor's position.
        const int before = int(told.size());
        const int scrolled = view->verticalScrollBar()->value();
        QTest::keyClick(view, Qt::Key(c.key));
        EXPECT_NE(view->verticalScrollBar()->value(), scrolled) << "the key scrolls";
        const QRect caret = view->cursorRect();
        EXPECT_GE(caret.top(), 0);
        EXPECT_LT(caret.top(), caret.height() * 2) << "the caret is on the first line shown";
        // The cases run in order, so Page Up starts from End. Only Home returns the scroll bar to
        // 0.
        EXPECT_EQ(view->verticalScrollBar()->value() > 0, c.key != Qt::Key_Home);
        ASSERT_EQ(told.size(), before + 1) << "readers are told";
        EXPECT_EQ(told.last(), view->textCursor().position());
    }
}
