// How long the merchants tab's map button takes to show the map: from the
// tap to the map on top, with the desktop's own position source (whatever
// this machine has) and the app's real timers, against the demo shop on
// loopback. The first opening of a run and the ones after it.
#include "ShopServer.h"
#include "core/AppDelegate.h"
#include "core/shell/BaseNavigationController.h"
#include "platform/Config.h"
#include "platform/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "stores/BussinessViewController.h"
#include "stores/map/BaiduMapViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

namespace {

BussinessViewController* g_screen = nullptr;

bool spinUntil(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Milliseconds from the map button to the map on top; -1 when it never came.
double openMap()
{
    NavigationController* nav = g_screen->navigationController();
    QElapsedTimer timer;
    timer.start();
    g_screen->mapAction();
    const bool shown = spinUntil([&] { return qobject_cast<BaiduMapViewController*>(nav->topViewController()); }, 20000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    nav->popViewController(false);
    spinUntil([&] { return nav->topViewController() == g_screen; }, 1000);
    return shown ? ms : -1;
}

void BM_FirstMap(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(openMap() / 1e3);
}
// Once: only the first opening of a run can meet a position source untried.
BENCHMARK(BM_FirstMap)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LaterMap(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(openMap() / 1e3);
}
BENCHMARK(BM_LaterMap)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    Config::instance().setHome(home.path());
    UserDefaults::standard().open(home.path());
    shopserver::ShopServer server;
    if (!server.setDemoFallback(true) || !server.start()) {
        std::fprintf(stderr, "the demo shop did not start\n");
        return 1;
    }
    Config::instance().setApiBase(server.baseUrl());
    AppDelegate delegate;
    delegate.setCurrentCity(QStringLiteral("深圳市"));
    delegate.setCurrentCityID(QStringLiteral("2765"));
    delegate.setCurrentAreaId(QString());
    delegate.setCurrentLatitude(QStringLiteral("22.532482"));
    delegate.setCurrentLongitude(QStringLiteral("114.027127"));

    auto* window = new Window;
    window->makeKeyAndVisible();
    g_screen = new BussinessViewController;
    window->setRootViewController(new BaseNavigationController(g_screen));
    if (!spinUntil([] { return !g_screen->storeList().isEmpty(); }, 10000)) {
        std::fprintf(stderr, "the store list did not load\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete window;
    return 0;
}
