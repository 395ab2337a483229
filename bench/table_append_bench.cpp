// Cost of adding one page of ten store rows to a list that already holds
// (page - 1) pages. Adding a page must not rebuild the rows already shown,
// so page 100 should cost about what page 1 costs.
#include "common/lists/CollectionCell.h"
#include "common/lists/KPRefreshAutoFooter.h"
#include "platform/table/TableView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

const int kPageSize = 10;
const int kRowHeight = 90;

class StoreRows : public TableViewDataSource {
public:
    std::vector<QVariantMap> records;

    int numberOfRows(TableView*, int) override { return int(records.size()); }
    QWidget* cellForRow(TableView*, const IndexPath& ip) override
    {
        auto* cell = new CollectionCell;
        cell->setData(records[ip.row], CollectionCell::StoreRecord);
        return cell;
    }
    int heightForRow(TableView*, const IndexPath&) override { return kRowHeight; }

    void addPage()
    {
        const int first = int(records.size());
        for (int i = 0; i < kPageSize; ++i) {
            const int n = first + i;
            records.push_back(QVariantMap{{"store_id", QString::number(n)},
                                          {"store_name", QStringLiteral("禾悦坊 %1 号店").arg(n)},
                                          {"mark_all", QString::number(n % 6)},
                                          {"distance", QStringLiteral("%1m").arg(100 + n)},
                                          {"store_disvalue", "8.5"},
                                          {"address", QStringLiteral("人民路 %1 号").arg(n)}});
        }
    }
};

struct List {
    StoreRows rows;
    std::unique_ptr<TableView> table = std::make_unique<TableView>();

    List()
    {
        table->resize(375, 667);
        table->setDataSource(&rows);
        table->setRefreshFooter(KPRefreshAutoFooter::footerWithRefreshingTarget(table.get(), [] {}));
        table->reloadData();
        table->show();
    }
    ~List()
    {
        table.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // What the load-more does when a page arrives, the user being at the end.
    void appendPage()
    {
        rows.addPage();
        table->appendRows(0, kPageSize);
    }
    void scrollToEnd() { table->setContentOffset(QPointF(0, table->maximumOffsetY())); }
};

void settle()
{
    QCoreApplication::processEvents();
}

// One page appended after (page - 1) pages; only the append is timed.
void BM_AppendPage(benchmark::State& state)
{
    const int page = int(state.range(0));
    for (auto _ : state) {
        List list;
        // Pages arrive one by one, each after the list was scrolled to its end.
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
BENCHMARK(BM_AppendPage)->Arg(1)->Arg(100)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

// A hundred pages in a row into one list; counters give the median cost of
// page 1 and of page 100 over the runs and their ratio.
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
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double p1 = median(first);
    const double p100 = median(last);
    state.counters["page1_us"] = p1;
    state.counters["page100_us"] = p100;
    state.counters["page100_over_page1"] = p1 > 0 ? p100 / p1 : 0;
}
BENCHMARK(BM_HundredPages)->Iterations(15)->Unit(benchmark::kMillisecond);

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
