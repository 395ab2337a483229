#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/TestSupport.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        QApplication app(argc, argv);
        testsupport::installGlobalEnvironment();
        result = RUN_ALL_TESTS();
    }
    // Singletons that own network managers outlive the application object;
    // tearing them down after it races with Qt's network threads. The
    // verdict is in, so leave without running static destructors.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(result);
}
