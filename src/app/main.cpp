#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>
#include <cstdio>
#include <unistd.h>

#include "app/Composition.h"
#include "core/AppDelegate.h"
#include "platform/Config.h"
#include "platform/Reachability.h"
#include "platform/UserDefaults.h"
#include "platform/ui/IconStore.h"
#include "platform/ui/Images.h"
#include "platform/ui/SystemFont.h"
#include "platform/ui/Window.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    useSystemFont();
    QApplication::setApplicationName(QStringLiteral("heyuefang"));
    QApplication::setApplicationDisplayName(QStringLiteral("禾悦坊"));
    // Qt's own dialogs (the picture file picker) speak the app's language.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    Config::instance().load(app.arguments());
    UserDefaults::standard().open(Config::instance().home());
    // Icons drawn in earlier runs come from the caches folder undrawn.
    IconStore icons(Config::instance().cachesPath());
    Images::setIconStore(&icons);

    composeApp();
    AppDelegate delegate;
    delegate.applicationDidFinishLaunchingWithOptions();
    // A screen shorter than the phone (800 x 600) gets a shorter window,
    // not one whose foot falls off it.
    if (Window* window = Window::keyWindow())
        if (QScreen* screen = window->screen())
            window->fitTo(screen->availableGeometry());
    // Loading the network information plugin waits until the first screen is
    // drawn and its requests are out; until then the network counts as
    // reachable.
    const auto attach = [] { Reachability::sharedManager().attachToSystem(); };
    if (Window* window = Window::keyWindow())
        window->afterFirstPaint(attach, Window::kStartSettleSeconds);
    else
        attach();
    const int code = app.exec();
    delegate.applicationWillTerminate();
    icons.flush();
    // Every change is already on disk (the defaults are written as they
    // change); tearing down network singletons after the application races
    // with Qt's worker threads, so leave without destructors.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(code);
}
