// What an order costs the demo shop as its orders grow: a folder of state
// (synchronous commits, as the server keeps it) is filled with `kept`
// orders of ten members, then each of those members in turn places an order
// and pays it by card, 500 times. Printed for each size: the per-order time
// (placing and paying, median and p99), the first page of the order list of
// another member (the seeded member 1, 14 orders) and of one of the ten
// (a tenth of the orders), and the server's resident memory once the orders
// are in.
//
//   ./build/bench/shop_orders_bench [kept ...] [--state FOLDER]
// kept: the orders already in the shop (default 100 and 30000); FOLDER: the
// disk to hold the state (a temporary folder by default).
#include "DemoShop.h"
#include "HttpTypes.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>

using namespace shopserver;

namespace {

constexpr int kMembers = 10;
constexpr int kTimedOrders = 500;
// Store 51's bill for 100.00: 8.5 tenths off, 0.12 brokerage on a DOD of 1.
const Params kBill{{"store_id", "51"},      {"goods_amount", "100.00"}, {"norebate", "0.00"},
                   {"discount", "15.00"},   {"order_amount", "85.00"},  {"coupons", "0.00"},
                   {"pay_amount", "85.00"}, {"dod", "8.67"},            {"brokerage_value", "0.12"}};
const QString kMerchantId = QStringLiteral("58271640920746");
const QString kMerchantKey = QStringLiteral("Wq4NzrhEa7Jm");

Request request(const QString& routeKey, const Params& form)
{
    Request r;
    r.method = "POST";
    r.routeKey = routeKey;
    r.path = routeKey.startsWith(u'/') ? routeKey : QStringLiteral("/plugins/appapi/index.php");
    r.form = form;
    r.peerAddress = QStringLiteral("127.0.0.1");
    return r;
}

QJsonObject call(DemoShop& shop, const QString& routeKey, const Params& form)
{
    const std::optional<Reply> reply = shop.handle(request(routeKey, form));
    return reply ? QJsonDocument::fromJson(reply->body).object() : QJsonObject();
}

double residentMb()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The card plug-in's request for the order, signed as it signs it.
Params cardPayment(const QString& orderSn, const QString& amount, int serial)
{
    Params form{{"merchant_id", kMerchantId},
                {"order_sn", orderSn},
                {"amount", amount},
                {"user_id", QStringLiteral("card-user")},
                {"order_date", QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))},
                {"req_no", QStringLiteral("bench-%1").arg(serial)}};
    QStringList pairs;
    for (const char* name : {"amount", "merchant_id", "order_date", "order_sn", "req_no", "user_id"})
        pairs << QLatin1String(name) + QLatin1Char('=') + form.value(QLatin1String(name));
    const QByteArray text = (pairs.join(u'&') + QStringLiteral("&key=") + kMerchantKey).toUtf8();
    form.insert(QStringLiteral("sign"),
                QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex()));
    return form;
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size()))));
}

struct Figures {
    double medianMs = 0;
    double p99Ms = 0;
    double listMs = 0;
    double busyListMs = 0;
    double residentMb = 0;
    int refused = 0;
};

// The folder with the bench's members and `kept` orders, closed: its log
// folded in, as a server stopped and started again leaves it.
bool fill(const QString& folder, int kept)
{
    DemoShop shop;
    shop.setConsole([](const QString&) {});
    QString error;
    if (!shop.openState(folder, ShopState::Start::Reset, &error) || !shop.load(DemoShop::bundledDataFile(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    QJsonArray users = shop.table(QStringLiteral("users"));
    for (int m = 0; m < kMembers; ++m) {
        const QString id = QString::number(900 + m);
        users.append(QJsonObject{{"user_id", id}, {"user_name", QStringLiteral("bench%1").arg(m)},
                                 {"phone", QStringLiteral("1350000%1").arg(m, 4, 10, QLatin1Char('0'))}});
    }
    shop.setTable(QStringLiteral("users"), users);

    // The orders before: paid ones of the same members, as a long-running
    // shop holds them.
    QJsonArray orders;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < kept; ++i) {
        const QString id = QString::number(100000 + i);
        orders.append(QJsonObject{{"order_id", id}, {"order_sn", QStringLiteral("20260101000000") + id},
                                  {"user_id", QString::number(900 + i % kMembers)}, {"store_id", "51"},
                                  {"seller_id", "51"}, {"store_name", QStringLiteral("粤香茶餐厅")},
                                  {"goods_amount", "100.00"}, {"norebate", "0.00"}, {"discount", "15.00"},
                                  {"order_amount", "85.00"}, {"dod", "8.67"}, {"coupons", "0.00"},
                                  {"pay_amount", "85.00"}, {"brokerage_value", "0.12"}, {"order_from", "5"},
                                  {"subtime", ""}, {"add_time", QString::number(now - kept + i)},
                                  {"status", 20}, {"evaluation_status", "0"}, {"payment_code", "huarong"},
                                  {"pay_time", QString::number(now - kept + i)}});
    }
    shop.setTable(QStringLiteral("orders"), orders);
    const QString left = shop.closeState();
    if (!left.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(left));
    return left.isEmpty();
}

bool run(const QString& folder, int kept, Figures* figures)
{
    if (!fill(folder, kept))
        return false;
    // What filling the folder took is given back, so that only the shop's own counts.
    malloc_trim(0);
    DemoShop shop;
    shop.setConsole([](const QString&) {});
    shop.setBaseUrl(QStringLiteral("http://127.0.0.1:8618/"));
    QString error;
    if (!shop.openState(folder, ShopState::Start::Keep, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    QStringList tokens;
    for (int m = 0; m < kMembers; ++m)
        tokens << shop.issueToken(QString::number(900 + m));
    figures->residentMb = residentMb();

    QList<double> perOrder;
    QElapsedTimer timer;
    for (int i = 0; i < kTimedOrders; ++i) {
        Params form = kBill;
        form.insert(QStringLiteral("token"), tokens.at(i % kMembers));
        form.insert(QStringLiteral("subtime"), QString::number(i));
        timer.start();
        const QJsonObject placed = call(shop, routeKey("order", "sub_order"), form);
        const QString orderSn = placed.value("data").toObject().value("order_sn").toString();
        const QJsonObject paid =
            call(shop, QStringLiteral("/payprovider/bankcard/pay"), cardPayment(orderSn, "85.00", i));
        perOrder << double(timer.nsecsElapsed()) / 1e6;
        if (orderSn.isEmpty() || paid.value("respCode").toString() != QLatin1String("0000"))
            ++figures->refused;
    }
    figures->medianMs = percentile(perOrder, 0.5);
    figures->p99Ms = percentile(perOrder, 0.99);

    auto listMs = [&](const QString& token) {
        QList<double> lists;
        for (int i = 0; i < 20; ++i) {
            timer.start();
            call(shop, routeKey("member", "get_order_list"),
                 Params{{"token", token}, {"status", ""}, {"p", "1"}, {"psize", "10"}});
            lists << double(timer.nsecsElapsed()) / 1e6;
        }
        return percentile(lists, 0.5);
    };
    figures->listMs = listMs(shop.issueToken(QStringLiteral("1")));
    figures->busyListMs = listMs(tokens.first());
    figures->residentMb = std::max(figures->residentMb, residentMb());
    shop.closeState();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    QString folder;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--state") && i + 1 < args.size())
            folder = args.at(++i);
        else
            sizes << args.at(i).toInt();
    }
    if (sizes.isEmpty())
        sizes = {100, 30000};
    QTemporaryDir scratch;
    if (folder.isEmpty())
        folder = scratch.path();
    std::printf("%-10s %12s %12s %12s %12s %12s %8s\n", "kept", "order_ms", "order_p99", "list_ms", "busy_list_ms",
                "rss_mb", "refused");
    QList<double> medians;
    for (const int kept : sizes) {
        Figures figures;
        if (!run(QDir(folder).filePath(QStringLiteral("state-%1").arg(kept)), kept, &figures))
            return 1;
        medians << figures.medianMs;
        std::printf("%-10d %12.2f %12.2f %12.2f %12.2f %12.1f %8d\n", kept, figures.medianMs, figures.p99Ms,
                    figures.listMs, figures.busyListMs, figures.residentMb, figures.refused);
        std::fflush(stdout);
    }
    if (medians.size() > 1 && medians.first() > 0)
        std::printf("per-order time, largest over smallest: %.2fx\n", medians.last() / medians.first());
    return 0;
}
