// What a web page costs: the first one in a run pays for loading the
// browser engine (kept out of the app's launch), later ones only for
// their view and their load. A page with a picture, from memory.
//
// As root the engine needs QTWEBENGINE_DISABLE_SANDBOX=1, which this
// benchmark sets for itself.
#include "platform/web/WebView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

const QUrl kPage(QStringLiteral(
    "data:text/html;charset=utf-8,<h2>周末美食节</h2><p>全场8折起</p>"
    "<svg width='300' height='150'><rect width='300' height='150' fill='%23f64140'/></svg>"));

// Milliseconds from making a view to its page having loaded.
double openPage()
{
    QElapsedTimer timer;
    timer.start();
    auto view = std::make_unique<WebView>();
    view->resize(375, 603);
    view->show();
    QEventLoop loop;
    QObject::connect(view.get(), &WebView::loadFinished, &loop, &QEventLoop::quit);
    QObject::connect(view.get(), &WebView::loadFailed, &loop, &QEventLoop::quit);
    view->load(kPage);
    loop.exec();
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_FirstPage(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(openPage() / 1e3);
}
// Once: only the first page of a run starts the engine.
BENCHMARK(BM_FirstPage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LaterPage(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(openPage() / 1e3);
}
BENCHMARK(BM_LaterPage)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    // The engine's threads outlive the application object; leave as the app does.
    ::_exit(0);
}
