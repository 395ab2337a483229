#include "support/TestSupport.h"

#include "common/ServerHtml.h"

#include <QTextDocument>

namespace {

TEST(ServerHtmlTest, UnescapesAsTheServerEscapes)
{
    struct Case {
        const char* name;
        QString escaped;
        QString text;
    };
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
        if (c.shownLength >= 0)
            EXPECT_EQ(text.size(), c.shownLength);
        EXPECT_LE(text.size(), ServerHtmlView::kLongestPage + 1);
    }
    // A word wider than the page breaks instead of running off its edge.
    EXPECT_EQ(view.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

} // namespace
