// How long the app's main thread stops answering when the shop sends a reply
// meant to stall it: an about page of one word of 1 MB, a page of the
// merchants list whose every text is 1 MB, and a store whose texts, notice,
// appraisals and replies are 1 MB each. The figure is the longest time
// between two turns of the main event loop, from the request to the page
// or rows shown and painted. The shop runs on a thread of its own, so its
// work on the huge replies is not counted.
#include "ShopServer.h"
#include "core/AppDelegate.h"
#include "core/shell/BaseNavigationController.h"
#include "common/ServerHtml.h"
#include "personal/help/AboutMeViewController.h"
#include "platform/Config.h"
#include "platform/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "stores/BussinessViewController.h"
#include "stores/detail/StoreDetailViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

namespace {

// A megabyte of UTF-8: a word of Latin letters, or Chinese text.
const qsizetype kHuge = 1 << 20;

// A store whose every text is huge, with appraisals and replies to match.
QJsonObject hugeStore()
{
    const QString text(kHuge / 3, QChar(0x6C49));
    QJsonObject store{{"store_id", "1"}, {"store_name", text}, {"address", text}, {"tel", text},
                      {"discount", "9.5"}, {"discount_notice", text}, {"mark_all", 4.5}, {"status", 1}};
    QJsonArray comments;
    for (int i = 0; i < 5; ++i)
        comments.append(QJsonObject{{"user_name", text}, {"add_time", text}, {"content", text}, {"mark_all", 4},
                                    {"reply", QJsonArray{QJsonObject{{"content", text}, {"add_time", text}}}}});
    store.insert(QStringLiteral("comment"), comments);
    return QJsonObject{{"status", 1}, {"msg", ""}, {"data", store}};
}

// The demo shop on its own thread, with the two hostile replies.
class ShopThread : public QThread {
public:
    QString baseUrl;
    QSemaphore ready;

protected:
    void run() override
    {
        shopserver::ShopServer shop;
        const bool started = shop.setDemoFallback(true) && shop.start();
        const QString word(kHuge, QLatin1Char('w'));
        shop.script(QStringLiteral("home/get_agreement"),
                    shopserver::Reply::json(QJsonObject{{"status", 1}, {"msg", ""}, {"data", word}}));
        shop.setDemoReplyFilter([](const shopserver::Request& request, shopserver::Reply& reply) {
            if (request.routeKey != QLatin1String("store/get_store_list"))
                return;
            QJsonObject object = QJsonDocument::fromJson(reply.body).object();
            QJsonArray rows;
            for (const QJsonValue& row : object.value(QLatin1String("data")).toArray()) {
                QJsonObject record = row.toObject();
                for (auto it = record.begin(); it != record.end(); ++it)
                    if (it.key() != QLatin1String("store_id"))
                        it.value() = QString(kHuge / 3, QChar(0x6C49));
                rows.append(record);
            }
            object.insert(QStringLiteral("data"), rows);
            reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
        });
        shop.script(QStringLiteral("store/get_store_detail"), shopserver::Reply::json(hugeStore()));
        baseUrl = started ? shop.baseUrl() : QString();
        ready.release();
        exec();
    }
};

// The longest gap between turns of the event loop until `done` holds and
// a little after (the paint); -1 when it never held.
double longestStall(const std::function<void()>& start, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = qMax(longest, now - last);
        last = now;
    });
    clock.start();
    beat.start();
    start();
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 120000)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const qint64 settle = clock.elapsed() + 300;
    while (clock.elapsed() < settle)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 now = clock.nsecsElapsed();
    return double(qMax(longest, now - last)) / 1e6;
}

Window* g_window = nullptr;
NavigationController* g_nav = nullptr;

void BM_AboutPageOfOneHugeWord(benchmark::State& state)
{
    for (auto _ : state) {
        AboutMeViewController* about = nullptr;
        const double ms = longestStall(
            [&] {
                about = new AboutMeViewController;
                g_nav->pushViewController(about, false);
            },
            [&] { return about->webView() && about->webView()->document()->characterCount() > 1000; });
        state.SetIterationTime(ms / 1e3);
        g_nav->popToRootViewController(false);
    }
}
BENCHMARK(BM_AboutPageOfOneHugeWord)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MerchantRowsOfHugeTexts(benchmark::State& state)
{
    for (auto _ : state) {
        BussinessViewController* merchants = nullptr;
        const double ms = longestStall(
            [&] {
                merchants = new BussinessViewController;
                g_nav->pushViewController(merchants, false);
            },
            [&] { return !merchants->storeList().isEmpty(); });
        state.SetIterationTime(ms / 1e3);
        g_nav->popToRootViewController(false);
    }
}
BENCHMARK(BM_MerchantRowsOfHugeTexts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StoreOfHugeTexts(benchmark::State& state)
{
    for (auto _ : state) {
        StoreDetailViewController* detail = nullptr;
        const double ms = longestStall(
            [&] {
                detail = new StoreDetailViewController;
                detail->setStoreId(QStringLiteral("1"));
                g_nav->pushViewController(detail, false);
            },
            [&] { return !detail->storeDetailInfoDict().comment().isEmpty(); });
        state.SetIterationTime(ms / 1e3);
        g_nav->popToRootViewController(false);
    }
}
BENCHMARK(BM_StoreOfHugeTexts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    Config::instance().setHome(home.path());
    UserDefaults::standard().open(home.path());
    ShopThread shop;
    shop.start();
    shop.ready.acquire();
    if (shop.baseUrl.isEmpty()) {
        std::fprintf(stderr, "the demo shop did not start\n");
        return 1;
    }
    Config::instance().setApiBase(shop.baseUrl);
    AppDelegate delegate;
    delegate.setCurrentCity(QStringLiteral("深圳市"));
    delegate.setCurrentCityID(QStringLiteral("2765"));
    delegate.setCurrentLatitude(QStringLiteral("22.532482"));
    delegate.setCurrentLongitude(QStringLiteral("114.027127"));

    g_window = new Window;
    g_window->makeKeyAndVisible();
    g_nav = new BaseNavigationController(new ViewController);
    g_window->setRootViewController(g_nav);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    shop.quit();
    shop.wait();
    delete g_window;
    return 0;
}
