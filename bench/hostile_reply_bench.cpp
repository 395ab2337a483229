// How long the app's main thread stops answering when the shop sends a reply
// meant to stall it: an about page of one word of 1 MB, a page of the
// merchants list whose every text is 1 MB, a store whose texts, notice,
// appraisals and replies are 1 MB each, and the personal centre's lists and
// screens (messages, orders, profile, order detail, my appraisals) of 1 MB
// texts, about 6 MB a reply. The figure is the longest time between two
// turns of the main event loop, from the request to the page or rows shown
// and painted, or to the tip of a reply given up (the merchants page and
// the store are past the app's cap); for the order list, also three
// repaints of the shown rows. The shop runs on a thread of its own, so its
// work on the huge replies is not counted.
//
// Then replies that never end, at 32 MB/s, for an API call and a picture;
// six pictures trickling a byte every 0.25 s and a seventh of the same host;
// and eight 5000 x 5000 PNGs shown at once. Their figures are the growth of
// the process's memory (peak_MB), when the reply was given up (given_up_s,
// 0 when never within the limit) and when the seventh picture came.
//
// Last, the payment providers' answers that never end: the card payment and
// the messaging payment (each asked up to three times while its answer is
// lost) at 32 MB/s, and the messaging look-up of a prepared order at
// 32 MB/s and trickling a byte every 0.25 s: the growth of memory, and when
// the app had its outcome (the card's code, the messaging hand-back, the
// look-up's sheet).
#include "ShopServer.h"
#include "common/Helper.h"
#include "core/AppDelegate.h"
#include "core/shell/BaseNavigationController.h"
#include "common/ServerHtml.h"
#include "core/network/NetRequest.h"
#include "personal/MemberProfile.h"
#include "personal/appraise/AppraiseViewController.h"
#include "personal/help/AboutMeViewController.h"
#include "personal/order/OrderDetailViewController.h"
#include "personal/order/OrderListViewController.h"
#include "personal/profile/PersonalInfoViewController.h"
#include "personal/settings/SystemMessagesViewController.h"
#include "platform/image/ImageView.h"
#include "platform/services/BankCardPayPlugin.h"
#include "platform/services/MessagingPayService.h"
#include "platform/services/PaySheet.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/table/TableView.h"
#include "platform/Config.h"
#include "platform/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "stores/BussinessViewController.h"
#include "stores/detail/StoreDetailViewController.h"
#include "support/EndlessServer.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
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

QJsonObject envelope(const QJsonValue& data)
{
    return QJsonObject{{"status", 1}, {"msg", ""}, {"data", data}, {"page_total", 1}};
}

// Records of `keys`, each text of them huge: as many as make about 6 MB,
// under the app's cap on a reply, so that the rows are shown.
QJsonArray hugeRows(const QStringList& keys, const QJsonObject& base = {})
{
    const QString text(kHuge / 3, QChar(0x6D88));
    QJsonArray rows;
    for (int i = 0; i < qMax(1, 6 / int(keys.size())); ++i) {
        QJsonObject row = base;
        row.insert(QStringLiteral("order_id"), QString::number(i + 1));
        for (const QString& key : keys)
            row.insert(key, text);
        rows.append(row);
    }
    return rows;
}

QByteArray hugePng()
{
    QImage image(5000, 5000, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

constexpr qint64 kFloodChunk = 1 << 20; // 1 MB every 31 ms: 32 MB/s

// The demo shop on its own thread, with the hostile replies, and the
// servers of answers that never end.
class ShopThread : public QThread {
public:
    QString baseUrl;
    QString endlessApiUrl;
    QString endlessPictureUrl;
    QString tricklingUrl; // its paths holding "whole" answer a small picture
    QString hugePngUrl;
    QString tricklingApiUrl;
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
        shop.script(QStringLiteral("member/get_message_list"),
                    shopserver::Reply::json(envelope(hugeRows({"content", "add_time"}))));
        shop.script(QStringLiteral("member/get_order_list"),
                    shopserver::Reply::json(envelope(hugeRows(
                        {"seller_name", "add_time", "goods_amount"},
                        QJsonObject{{"status", 20}, {"evaluation_status", "0"}}))));
        shop.script(QStringLiteral("member/get_comment_list"),
                    shopserver::Reply::json(envelope(hugeRows({"store_name", "add_time", "content"}))));
        const QJsonObject profile = hugeRows({"nickname", "gender", "birthday", "phone_mob", "email", "address"},
                                             QJsonObject{{"mis_user_id", "1"}, {"user_id", "1"}})
                                        .at(0)
                                        .toObject();
        shop.script(QStringLiteral("member"), shopserver::Reply::json(envelope(profile)));
        QJsonObject order = hugeRows({"order_sn", "add_time", "goods_amount", "seller_name"},
                                     QJsonObject{{"status", 2}})
                                .at(0)
                                .toObject();
        order.insert(QStringLiteral("store_info"),
                     hugeRows({"store_name", "address"}).at(0).toObject());
        shop.script(QStringLiteral("member/get_order_info"), shopserver::Reply::json(envelope(order)));

        EndlessServer api({"application/json", "{\"status\":1,\"data\":\"", kFloodChunk, 31, -1});
        EndlessServer picture({"image/png", "\x89PNG\r\n\x1a\n", kFloodChunk, 31, -1});
        QImage small(40, 40, QImage::Format_RGB32);
        small.fill(Qt::red);
        QByteArray smallPng;
        QBuffer smallBuffer(&smallPng);
        smallBuffer.open(QIODevice::WriteOnly);
        small.save(&smallBuffer, "PNG");
        EndlessServer trickling({"image/png", "\x89PNG\r\n\x1a\n", 1, 250, 100000, "whole", smallPng});
        EndlessServer huge({"image/png", "", 1, 250, -1, "whole", hugePng()});
        EndlessServer tricklingApi({"application/json", "{\"merchant_name\":\"", 1, 250, -1});
        tricklingApiUrl = tricklingApi.url();
        endlessApiUrl = api.url();
        endlessPictureUrl = picture.url();
        tricklingUrl = trickling.url();
        hugePngUrl = huge.url();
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
ShopThread* g_shop = nullptr;

// A tip of the case before goes before the next begins.
void waitForNoTips()
{
    QElapsedTimer clock;
    clock.start();
    while (!Helper::visibleTips(g_window).isEmpty() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The process's resident memory, in MB.
double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Runs the event loop until `done` holds or `limitSeconds` pass; the peak
// growth of resident memory on the way, and the seconds it took (0 when
// `done` never held).
struct Watched {
    double peakMB = 0;
    double seconds = 0;
    double settledMB = 0; // growth half a second after
};
Watched watchMemory(const std::function<void()>& start, const std::function<bool()>& done, double limitSeconds)
{
    const double base = residentMB();
    Watched result;
    QElapsedTimer clock;
    clock.start();
    start();
    while (clock.elapsed() < limitSeconds * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        result.peakMB = qMax(result.peakMB, residentMB() - base);
        if (done()) {
            result.seconds = clock.elapsed() / 1000.0;
            break;
        }
    }
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    result.settledMB = residentMB() - base;
    return result;
}

// A screen of the personal centre, pushed and waited for until `shown`.
template <typename Screen>
void benchScreen(benchmark::State& state, const std::function<bool(Screen*)>& shown)
{
    for (auto _ : state) {
        Screen* screen = nullptr;
        const double ms = longestStall(
            [&] {
                screen = new Screen;
                g_nav->pushViewController(screen, false);
            },
            [&] { return shown(screen); });
        state.SetIterationTime(ms / 1e3);
        g_nav->popToRootViewController(false);
    }
}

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
        waitForNoTips();
        BussinessViewController* merchants = nullptr;
        const double ms = longestStall(
            [&] {
                merchants = new BussinessViewController;
                g_nav->pushViewController(merchants, false);
            },
            [&] { return !merchants->storeList().isEmpty() || !Helper::visibleTips(g_window).isEmpty(); });
        state.SetIterationTime(ms / 1e3);
        g_nav->popToRootViewController(false);
    }
}
BENCHMARK(BM_MerchantRowsOfHugeTexts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StoreOfHugeTexts(benchmark::State& state)
{
    for (auto _ : state) {
        waitForNoTips();
        StoreDetailViewController* detail = nullptr;
        const double ms = longestStall(
            [&] {
                detail = new StoreDetailViewController;
                detail->setStoreId(QStringLiteral("1"));
                g_nav->pushViewController(detail, false);
            },
            [&] {
                return !detail->storeDetailInfoDict().comment().isEmpty() || !Helper::visibleTips(g_window).isEmpty();
            });
        state.SetIterationTime(ms / 1e3);
        g_nav->popToRootViewController(false);
    }
}
BENCHMARK(BM_StoreOfHugeTexts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SystemMessagesOfHugeTexts(benchmark::State& state)
{
    benchScreen<SystemMessagesViewController>(
        state, [](SystemMessagesViewController* s) { return s->tableView()->cellForRow({0, 0}) != nullptr; });
}
BENCHMARK(BM_SystemMessagesOfHugeTexts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OrderListOfHugeTexts(benchmark::State& state)
{
    benchScreen<OrderListViewController>(state,
                                         [](OrderListViewController* s) { return !s->orderList().isEmpty(); });
}
BENCHMARK(BM_OrderListOfHugeTexts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The rows shown again, as scrolling repaints them.
void BM_OrderListRepaintedThrice(benchmark::State& state)
{
    for (auto _ : state) {
        OrderListViewController* list = nullptr;
        longestStall(
            [&] {
                list = new OrderListViewController;
                g_nav->pushViewController(list, false);
            },
            [&] { return !list->orderList().isEmpty(); });
        const double ms = longestStall(
            [&] {
                // Down a little and back, painting the rows each time.
                for (const qreal y : {60.0, 120.0, 0.0}) {
                    list->tableView()->setContentOffset(QPointF(0, y));
                    g_window->repaint();
                }
            },
            [] { return true; });
        state.SetIterationTime(ms / 1e3);
        g_nav->popToRootViewController(false);
    }
}
BENCHMARK(BM_OrderListRepaintedThrice)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// 我的资料 shows the profile as it comes, asked for here as after the login.
void BM_ProfileOfHugeTexts(benchmark::State& state)
{
    for (auto _ : state) {
        PersonalInfoViewController* profile = nullptr;
        const double ms = longestStall(
            [&] {
                profile = new PersonalInfoViewController;
                g_nav->pushViewController(profile, false);
                MemberProfile::request(profile, {}, {});
            },
            [&] { return !profile->dataInfo().isEmpty(); });
        state.SetIterationTime(ms / 1e3);
        g_nav->popToRootViewController(false);
    }
}
BENCHMARK(BM_ProfileOfHugeTexts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OrderDetailOfHugeTexts(benchmark::State& state)
{
    for (auto _ : state) {
        OrderDetailViewController* detail = nullptr;
        const double ms = longestStall(
            [&] {
                detail = new OrderDetailViewController;
                detail->setOrderId(QStringLiteral("1"));
                g_nav->pushViewController(detail, false);
            },
            [&] { return !detail->orderDeatilArray().isEmpty(); });
        state.SetIterationTime(ms / 1e3);
        g_nav->popToRootViewController(false);
    }
}
BENCHMARK(BM_OrderDetailOfHugeTexts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MyAppraisalsOfHugeTexts(benchmark::State& state)
{
    benchScreen<AppraiseViewController>(state,
                                        [](AppraiseViewController* s) { return !s->appraiseList().isEmpty(); });
}
BENCHMARK(BM_MyAppraisalsOfHugeTexts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void report(benchmark::State& state, const Watched& watched)
{
    state.SetIterationTime(watched.seconds > 0 ? watched.seconds : 40);
    state.counters["peak_MB"] = watched.peakMB;
    state.counters["given_up_s"] = watched.seconds;
    state.counters["settled_MB"] = watched.settledMB;
}

// An API answer of 32 MB/s that never ends.
void BM_EndlessApiReply(benchmark::State& state)
{
    const QString base = Config::instance().apiBase();
    for (auto _ : state) {
        bool failed = false;
        Config::instance().setApiBase(g_shop->endlessApiUrl);
        QObject owner;
        const Watched watched = watchMemory(
            [&] {
                NetRequest::getInstance().getJsonWithUrl(QStringLiteral("plugins/appapi/index.php?app=home&act=get_agreement"),
                                                         {}, &owner, [](const NetReply&) {},
                                                         [&](const NetError&) { failed = true; });
            },
            [&] { return failed; }, 40);
        report(state, watched);
        Config::instance().setApiBase(base);
    }
}
BENCHMARK(BM_EndlessApiReply)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A picture of 32 MB/s that never ends.
void BM_EndlessPicture(benchmark::State& state)
{
    for (auto _ : state) {
        bool done = false;
        QObject context;
        const Watched watched = watchMemory(
            [&] {
                RemoteImageLoader::instance().loadImage(QUrl(g_shop->endlessPictureUrl + QStringLiteral("p.png")),
                                                        &context, [&](const QPixmap&, bool) { done = true; });
            },
            [&] { return done; }, 40);
        report(state, watched);
    }
}
BENCHMARK(BM_EndlessPicture)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Six pictures trickling a byte every 0.25 s, then a seventh of the same
// host: when it comes.
void BM_SeventhPictureAfterSixTrickling(benchmark::State& state)
{
    for (auto _ : state) {
        bool seventh = false;
        QObject context;
        for (int i = 0; i < 6; ++i)
            RemoteImageLoader::instance().loadImage(QUrl(g_shop->tricklingUrl + QStringLiteral("slow%1.png").arg(i)),
                                                    &context, [](const QPixmap&, bool) {});
        // The six hold their connections before the seventh is asked for.
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const Watched watched = watchMemory(
            [&] {
                RemoteImageLoader::instance().loadImage(QUrl(g_shop->tricklingUrl + QStringLiteral("whole.png")),
                                                        &context, [&](const QPixmap&, bool) { seventh = true; });
            },
            [&] { return seventh; }, 40);
        report(state, watched);
    }
}
BENCHMARK(BM_SeventhPictureAfterSixTrickling)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The card payment confirmed against a provider whose answer never ends.
class CardOutcome : public BankCardPayDelegate {
public:
    void onPayResult(const QString& resultCode, const QString&) override { code = resultCode; }
    QString code;
};

void BM_CardProviderEndless(benchmark::State& state)
{
    BankCardPayPlugin& card = BankCardPayPlugin::instance();
    for (auto _ : state) {
        CardOutcome outcome;
        card.setProviderUrl(QUrl(g_shop->endlessApiUrl));
        card.setRequestHook([](const BankCardPayRequest&) {});
        const Watched watched = watchMemory(
            [&] {
                card.startPay("898440379930020", "1", "20240101000001", "粤香茶餐厅", "买单", "8500", "20240101",
                              "", "key", "", nullptr, &outcome);
                card.choose(PayChoice::Pay);
            },
            [&] { return !outcome.code.isEmpty(); }, 80);
        report(state, watched);
        state.counters["code"] = outcome.code.toDouble();
        card.setRequestHook(nullptr);
        card.abandon();
    }
}
BENCHMARK(BM_CardProviderEndless)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

MessagingPayRequest prepared()
{
    return MessagingPayRequest{"1900000109", "wx20240101000001", "Sign=WXPay", "nonce", 1704067200, "sign"};
}

void BM_MessagingPayEndless(benchmark::State& state)
{
    MessagingPayService& messaging = MessagingPayService::instance();
    messaging.registerApp(QStringLiteral("wxbench"), QStringLiteral("bench"));
    for (auto _ : state) {
        messaging.setProviderUrl(QUrl(g_shop->endlessApiUrl));
        messaging.setRequestHook([](const MessagingPayRequest&) {});
        const Watched watched = watchMemory(
            [&] {
                messaging.sendReq(prepared());
                messaging.choose(PayChoice::Pay);
            },
            [&] { return !messaging.pendingRequest(); }, 80);
        report(state, watched);
        messaging.setRequestHook(nullptr);
        messaging.abandon();
    }
}
BENCHMARK(BM_MessagingPayEndless)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The look-up before the sheet: its sheet shows (without an amount) once
// the answer is given up.
void lookUpAt(benchmark::State& state, const QString& provider)
{
    MessagingPayService& messaging = MessagingPayService::instance();
    messaging.registerApp(QStringLiteral("wxbench"), QStringLiteral("bench"));
    for (auto _ : state) {
        messaging.setProviderUrl(QUrl(provider));
        const QList<PaySheet*> before = g_window->findChildren<PaySheet*>();
        const Watched watched = watchMemory([&] { messaging.sendReq(prepared()); }, [&] {
            for (PaySheet* sheet : g_window->findChildren<PaySheet*>())
                if (!before.contains(sheet))
                    return true;
            return false;
        }, 80);
        report(state, watched);
        messaging.abandon();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void BM_MessagingLookUpEndless(benchmark::State& state) { lookUpAt(state, g_shop->endlessApiUrl); }
BENCHMARK(BM_MessagingLookUpEndless)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MessagingLookUpTrickling(benchmark::State& state) { lookUpAt(state, g_shop->tricklingApiUrl); }
BENCHMARK(BM_MessagingLookUpTrickling)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Eight 5000 x 5000 PNGs (83 KB each as sent) shown at once.
void BM_EightHugePngsShown(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<ImageView>> views;
        int shown = 0;
        const Watched watched = watchMemory(
            [&] {
                for (int i = 0; i < 8; ++i) {
                    views.push_back(std::make_unique<ImageView>());
                    views.back()->resize(120, 120);
                    RemoteImageLoader::instance().setImageWithURL(
                        views.back().get(), QUrl(g_shop->hugePngUrl + QStringLiteral("whole%1.png").arg(i)), QPixmap(),
                        [&](const QPixmap&, bool) { ++shown; });
                }
            },
            [&] { return shown == 8; }, 40);
        report(state, watched);
    }
}
BENCHMARK(BM_EightHugePngsShown)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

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
    g_shop = &shop;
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
