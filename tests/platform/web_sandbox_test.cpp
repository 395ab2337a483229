// Run as root, the browser engine's sandbox refuses to start and ends the
// whole process. Unless whoever started the app turned the sandbox off, a
// web page must fail as a page that did not load, and the app live on.
// (Its own program: the engine is chosen once per run.)
#include "support/TestSupport.h"

#include "platform/web/WebView.h"

#include <QSignalSpy>
#include <unistd.h>

using testsupport::waitUntil;

TEST(WebSandboxTest, RootWithTheSandboxOnGetsAFailedPageNotACrash)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root meets the sandbox's refusal";
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    WebView view;
    EXPECT_FALSE(view.isAvailable());
    QSignalSpy failed(&view, &WebView::loadFailed);
    view.load(QUrl(QStringLiteral("http://127.0.0.1:1/")));
    EXPECT_TRUE(waitUntil([&] { return failed.count() == 1; }));
}
