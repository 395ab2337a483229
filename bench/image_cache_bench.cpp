// What the demo shop's pictures cost through the picture loader: the first
// launch fetches every one into an empty disk cache; a later launch (memory
// cache empty, same home) shows them all from disk without asking the shop
// again. Each step runs until the last picture is decoded and delivered.
//
//   BM_FirstLaunch   every picture fetched and stored
//   BM_SecondLaunch  the same pictures from the disk cache; shop_requests
//                    must stay 0 while they are fresh
#include "ShopServer.h"
#include "platform/Config.h"
#include "platform/image/RemoteImageLoader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

shopserver::ShopServer* g_shop = nullptr;
QList<QUrl> g_pictures;

// Loads every picture and waits until the loader is idle; answers how
// many came back as pictures.
int loadAll()
{
    RemoteImageLoader& loader = RemoteImageLoader::instance();
    QObject context;
    int shown = 0;
    for (const QUrl& url : g_pictures)
        loader.loadImage(url, &context, [&shown](const QPixmap&, bool ok) { shown += ok ? 1 : 0; });
    while (loader.pendingCount() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return shown;
}

double timedLoad(int* shown)
{
    g_shop->clearRequests();
    QElapsedTimer timer;
    timer.start();
    *shown = loadAll();
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_FirstLaunch(benchmark::State& state)
{
    int shown = 0;
    for (auto _ : state) {
        RemoteImageLoader::instance().clearDiskCache();
        RemoteImageLoader::instance().clearMemory();
        state.SetIterationTime(timedLoad(&shown));
    }
    state.counters["pictures"] = shown;
    state.counters["shop_requests"] = g_shop->requestCount();
    state.counters["disk_kb"] = double(RemoteImageLoader::instance().diskCacheSize()) / 1024;
}
BENCHMARK(BM_FirstLaunch)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SecondLaunch(benchmark::State& state)
{
    int shown = 0;
    for (auto _ : state) {
        RemoteImageLoader::instance().clearMemory();
        state.SetIterationTime(timedLoad(&shown));
    }
    state.counters["pictures"] = shown;
    state.counters["shop_requests"] = g_shop->requestCount();
}
BENCHMARK(BM_SecondLaunch)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    Config::instance().setHome(home.path());
    shopserver::ShopServer shop;
    if (!shop.start()) {
        std::fprintf(stderr, "shop server: %s\n", qPrintable(shop.errorString()));
        return 1;
    }
    g_shop = &shop;
    const QStringList files = QDir(shop.imagesFolder()).entryList(QDir::Files, QDir::Name);
    for (const QString& file : files)
        g_pictures << QUrl(shop.url(QStringLiteral("images/") + file));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    ::_exit(0);
}
