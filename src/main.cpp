#include <QApplication>
#include <QFont>
#include <cstdio>
#include <unistd.h>

#include "core/AppDelegate.h"
#include "platform/Config.h"
#include "platform/Reachability.h"
#include "platform/UserDefaults.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("heyuefang"));
    QApplication::setApplicationDisplayName(QStringLiteral("禾悦坊"));
    Config::instance().load(app.arguments());
    UserDefaults::standard().open(Config::instance().home());

    Reachability::sharedManager().attachToSystem();

    AppDelegate delegate;
    delegate.applicationDidFinishLaunchingWithOptions();
    const int code = app.exec();
    delegate.applicationWillTerminate();
    // Every change is already on disk (the defaults are written as they
    // change); tearing down network singletons after the application races
    // with Qt's worker threads, so leave without destructors.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(code);
}
