#include <QApplication>
#include <QFont>

#include "core/AppDelegate.h"
#include "platform/Config.h"
#include "platform/UserDefaults.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("heyuefang"));
    QApplication::setApplicationDisplayName(QStringLiteral("禾悦坊"));
    Config::instance().load(app.arguments());
    UserDefaults::standard().open(Config::instance().home());

    AppDelegate delegate;
    delegate.applicationDidFinishLaunchingWithOptions();
    const int code = app.exec();
    delegate.applicationWillTerminate();
    return code;
}
