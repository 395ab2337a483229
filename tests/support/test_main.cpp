#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/Composition.h"
#include "platform/ui/SystemFont.h"
#include "support/TestSupport.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    useSystemFont();
    composeApp();
    testsupport::installGlobalEnvironment();
    const int result = RUN_ALL_TESTS();
    // Tearing down the application and the singletons that own network
    // managers races with Qt's worker threads. The verdict is in, so leave
    // without running any destructor.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(result);
}
