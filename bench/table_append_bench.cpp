// The home page's store list with its real row (HomePageCell), fed the way
// the home page feeds it: rows from a parsed store-page reply, one row kind
// under one reuse identifier. Every timed step is append (or reload) +
// layout + paint of the list on screen.
//
//   BM_AppendPage/1, /100  one page of seven rows after (page - 1) pages
//   BM_HundredPages        page 1 and page 100 in one run, and their ratio
//   BM_ApplyReply/N        a reply of N stores: parse, then reload + paint
//   BM_ScrollEndToEnd/N    half a screen at a time from top to end; the
//                          slowest step is the stall a finger would feel
//   BM_Memory/N            heap held by the list and its records at N rows
#include "platform/table/TableView.h"
#include "platform/table/TableViewCell.h"
#include "stores/home/HomePageCell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <malloc.h>
#include <time.h>
#include <memory>
#include <vector>

namespace {

const int kPageSize = 7; // what the home page asks for
const QString kStoreCell = QStringLiteral("HomePageCell");

const char* const kDistricts[] = {"福田区", "罗湖区", "南山区", "宝安区", "龙岗区"};
const char* const kStreets[] = {"福华三路", "深南大道", "东门中路", "科技园南路", "新安六路", "龙城大道"};
const char* const kKinds[] = {"茶餐厅", "火锅", "烘焙坊", "健身会所", "花店", "眼镜店"};

QJsonObject storeRecord(int n)
{
    return QJsonObject{
        {"store_id", QString::number(1000 + n)},
        {"store_name", QStringLiteral("禾悦%1%2").arg(n).arg(QString::fromUtf8(kKinds[n % 6]))},
        // The logo is left out: the bench measures the list, not the network.
        {"mark_all", double(n % 11) / 2.0},
        {"distance", QStringLiteral("%1m").arg(120 + (n * 37) % 4800)},
        {"store_disvalue", QStringLiteral("%1").arg(7.0 + (n % 6) * 0.5, 0, 'f', 1)},
        {"address", QStringLiteral("深圳市%1%2%3号").arg(QString::fromUtf8(kDistricts[n % 5]),
                                                        QString::fromUtf8(kStreets[n % 6]))
                        .arg(1 + n % 300)},
    };
}

// A store-page reply as the server sends it.
QByteArray storePageReply(int first, int count)
{
    QJsonArray stores;
    for (int i = 0; i < count; ++i)
        stores.append(storeRecord(first + i));
    const QJsonObject data{{"store_num", count}, {"page_total", 1}, {"store_list", stores}};
    return QJsonDocument(QJsonObject{{"status", 1}, {"msg", ""}, {"data", data}}).toJson(QJsonDocument::Compact);
}

QJsonArray storesOf(const QByteArray& reply)
{
    return QJsonDocument::fromJson(reply).object().value("data").toObject().value("store_list").toArray();
}

class StoreRows : public TableViewDataSource {
public:
    QJsonArray stores;

    int numberOfRows(TableView*, int) override { return int(stores.size()); }
    QWidget* cellForRow(TableView* table, const IndexPath& ip) override
    {
        auto* cell = static_cast<HomePageCell*>(table->dequeueReusableCell(kStoreCell));
        if (!cell) {
            cell = new HomePageCell;
            cell->setReuseIdentifier(kStoreCell);
        }
        cell->setInfoDic(stores.at(ip.row).toObject().toVariantMap());
        return cell;
    }
    int heightForRow(TableView*, const IndexPath&) override { return int(std::lround(HomePageCell::height())); }
};

struct List {
    StoreRows rows;
    std::unique_ptr<TableView> table = std::make_unique<TableView>();

    List()
    {
        table->resize(375, 667);
        table->setDataSource(&rows);
        table->reloadData();
        table->show();
        // On screen before anything is timed, so that every step paints.
        QCoreApplication::processEvents();
        table->repaint();
    }
    ~List()
    {
        table.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void appendPage()
    {
        for (const QJsonValue& store : storesOf(storePageReply(int(rows.stores.size()), kPageSize)))
            rows.stores.append(store);
        table->appendRows(0, kPageSize);
        table->repaint();
    }
    void scrollToEnd()
    {
        table->setContentOffset(QPointF(0, table->maximumOffsetY()));
        table->repaint();
    }
};

void settle()
{
    QCoreApplication::processEvents();
}

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// Time this thread ran: a step that waited for the processor (a busy
// machine) is told apart from a step that worked long.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// One page appended after (page - 1) pages, the user at the end each time.
void BM_AppendPage(benchmark::State& state)
{
    const int page = int(state.range(0));
    for (auto _ : state) {
        List list;
        for (int p = 1; p < page; ++p) {
            list.appendPage();
            list.scrollToEnd();
            settle();
        }
        QElapsedTimer timer;
        timer.start();
        list.appendPage();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        settle();
    }
    state.counters["rows_before"] = double((page - 1) * kPageSize);
}
BENCHMARK(BM_AppendPage)->Arg(1)->Arg(100)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

void BM_HundredPages(benchmark::State& state)
{
    std::vector<double> first;
    std::vector<double> last;
    for (auto _ : state) {
        List list;
        for (int p = 1; p <= 100; ++p) {
            QElapsedTimer timer;
            timer.start();
            list.appendPage();
            const double us = double(timer.nsecsElapsed()) / 1e3;
            if (p == 1)
                first.push_back(us);
            if (p == 100)
                last.push_back(us);
            list.scrollToEnd();
            settle();
        }
    }
    const double p1 = median(first);
    const double p100 = median(last);
    state.counters["page1_us"] = p1;
    state.counters["page100_us"] = p100;
    state.counters["page100_over_page1"] = p1 > 0 ? p100 / p1 : 0;
}
BENCHMARK(BM_HundredPages)->Iterations(8)->Unit(benchmark::kMillisecond);

// A reply of N stores replaces the list (page 1 of a pull-down).
void BM_ApplyReply(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QByteArray reply = storePageReply(0, count);
    std::vector<double> parse;
    std::vector<double> apply;
    for (auto _ : state) {
        List list;
        QElapsedTimer timer;
        timer.start();
        list.rows.stores = storesOf(reply);
        parse.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        list.table->reloadData();
        list.table->repaint();
        apply.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.SetIterationTime((parse.back() + apply.back()) / 1e3);
        settle();
    }
    state.counters["parse_ms"] = median(parse);
    state.counters["apply_ms"] = median(apply);
}
BENCHMARK(BM_ApplyReply)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ScrollEndToEnd(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QByteArray reply = storePageReply(0, count);
    double slowest = 0;
    double slowestCpu = 0;
    int stalls = 0;
    double total = 0;
    int steps = 0;
    for (auto _ : state) {
        List list;
        list.rows.stores = storesOf(reply);
        list.table->reloadData();
        list.table->repaint();
        settle();
        const qreal step = list.table->height() / 2.0;
        const qreal end = list.table->maximumOffsetY();
        QElapsedTimer all;
        all.start();
        steps = 0;
        for (qreal y = list.table->contentOffset().y() + step;; y += step) {
            QElapsedTimer timer;
            timer.start();
            const double cpuBefore = threadCpuMs();
            list.table->setContentOffset(QPointF(0, qMin(y, end)));
            list.table->repaint();
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            const double cpu = threadCpuMs() - cpuBefore;
            if (ms > 100)
                ++stalls;
            slowest = qMax(slowest, ms);
            slowestCpu = qMax(slowestCpu, cpu);
            // Between two frames the event loop runs, as it does for a finger.
            settle();
            ++steps;
            if (y >= end)
                break;
        }
        total = double(all.nsecsElapsed()) / 1e6;
        state.SetIterationTime(total / 1e3);
    }
    state.counters["steps"] = steps;
    state.counters["slowest_step_ms"] = slowest;
    state.counters["slowest_step_cpu_ms"] = slowestCpu;
    state.counters["steps_over_100ms"] = stalls;
    state.counters["mean_step_ms"] = steps ? total / steps : 0;
}
BENCHMARK(BM_ScrollEndToEnd)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Heap held once N rows are shown: the list with its records, and the part
// of it that the list's own widgets and bookkeeping take.
void BM_Memory(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QByteArray reply = storePageReply(0, count);
    for (auto _ : state) {
        settle();
        const qint64 before = heapInUse();
        auto list = std::make_unique<List>();
        list->rows.stores = storesOf(reply);
        settle();
        const qint64 records = heapInUse();
        list->table->reloadData();
        list->table->repaint();
        settle();
        const qint64 shown = heapInUse();
        const int widgets = int(list->table->contentView()->findChildren<HomePageCell*>().size());
        state.counters["records_kb"] = double(records - before) / 1024;
        state.counters["list_kb"] = double(shown - records) / 1024;
        state.counters["total_kb"] = double(shown - before) / 1024;
        state.counters["row_widgets"] = widgets;
        list.reset();
    }
}
BENCHMARK(BM_Memory)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    {
        // Fonts, pictures and styles load on first use; keep that out of page 1.
        List warmUp;
        warmUp.appendPage();
        settle();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
