// The store album (商户相册) with its real cell (AblumImageCell), fed the way
// the introduction screen feeds it. Every timed step is reload (or scroll)
// + layout + paint of the grid on screen.
//
//   BM_AlbumApply/N      an album of N photos shown at once
//   BM_AlbumScroll/N     half a screen at a time from top to end; the
//                        slowest step is the stall a finger would feel
//   BM_AlbumOpenPhoto/N  a tap on a photo: the viewer opens on it
#include "common/PhotoViewer.h"
#include "platform/table/CollectionView.h"
#include "platform/table/TableView.h"
#include "stores/intro/AblumImageCell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const QString kAlbumCell = QStringLiteral("AblumImageCell");
const char* const kTitles[] = {"门店外观", "大堂", "包间", "招牌菜", "甜品", "吧台"};

QJsonArray album(int count)
{
    QJsonArray photos;
    // No picture addresses: the bench measures the grid, not the network.
    for (int i = 0; i < count; ++i)
        photos.append(QJsonObject{{"title", QStringLiteral("%1 %2").arg(QString::fromUtf8(kTitles[i % 6])).arg(i + 1)},
                                  {"img", ""}});
    return photos;
}

class Photos : public CollectionViewDataSource {
public:
    QJsonArray photos;

    int numberOfItems(CollectionView*) override { return int(photos.size()); }
    QWidget* cellForItem(CollectionView* view, int index) override
    {
        auto* cell = static_cast<AblumImageCell*>(view->dequeueReusableCell(kAlbumCell));
        if (cell) {
            cell->prepareForReuse();
        } else {
            cell = new AblumImageCell;
            CollectionView::setReuseIdentifier(cell, kAlbumCell);
        }
        cell->setData(photos.at(index).toObject());
        return cell;
    }
};

struct Grid {
    Photos photos;
    std::unique_ptr<CollectionView> view = std::make_unique<CollectionView>();

    Grid()
    {
        // The introduction screen's grid: two photos to a row, 160 high.
        view->resize(375, 607);
        view->setItemSize(QSize(375 / 2 - 5, 160));
        view->setDataSource(&photos);
        view->reloadData();
        view->show();
        QCoreApplication::processEvents();
        view->repaint();
    }
    ~Grid()
    {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

void settle()
{
    QCoreApplication::processEvents();
}

void BM_AlbumApply(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QJsonArray photos = album(count);
    double slowest = 0;
    int cells = 0;
    for (auto _ : state) {
        Grid grid;
        grid.photos.photos = photos;
        QElapsedTimer timer;
        timer.start();
        grid.view->reloadData();
        grid.view->repaint();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        slowest = std::max(slowest, ms);
        state.SetIterationTime(ms / 1e3);
        cells = int(grid.view->findChildren<AblumImageCell*>().size());
        settle();
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["cell_widgets"] = cells;
}
BENCHMARK(BM_AlbumApply)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_AlbumScroll(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QJsonArray photos = album(count);
    double slowest = 0;
    int stalls = 0;
    int steps = 0;
    double total = 0;
    for (auto _ : state) {
        Grid grid;
        grid.photos.photos = photos;
        grid.view->reloadData();
        grid.view->repaint();
        settle();
        TableView* table = grid.view->tableView();
        const qreal step = table->height() / 2.0;
        const qreal end = table->maximumOffsetY();
        QElapsedTimer all;
        all.start();
        steps = 0;
        for (qreal y = table->contentOffset().y() + step;; y += step) {
            QElapsedTimer timer;
            timer.start();
            table->setContentOffset(QPointF(0, qMin(y, end)));
            grid.view->repaint();
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            stalls += ms > 100 ? 1 : 0;
            slowest = std::max(slowest, ms);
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
    state.counters["steps_over_100ms"] = stalls;
    state.counters["mean_step_ms"] = steps ? total / steps : 0;
}
BENCHMARK(BM_AlbumScroll)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A tap on a photo of an album of N: the viewer opens on it.
void BM_AlbumOpenPhoto(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QJsonArray photos = album(count);
    QWidget host;
    host.resize(375, 667);
    host.show();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto* viewer = new PhotoViewer(&host, QStringLiteral("商户相册图片"));
        viewer->setGeometry(host.rect());
        viewer->setPagingEnabled(true);
        QStringList urls;
        urls.reserve(count);
        for (const QJsonValue& photo : photos)
            urls << photo.toObject().value("img").toString();
        viewer->setPagedPhotos(urls, QRect(0, 150, 375, 267), false, count / 2);
        viewer->show();
        viewer->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        delete viewer;
        settle();
    }
}
BENCHMARK(BM_AlbumOpenPhoto)->Arg(10000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    {
        // Fonts, pictures and styles load on first use; keep that out of the figures.
        Grid warmUp;
        warmUp.photos.photos = album(12);
        warmUp.view->reloadData();
        warmUp.view->repaint();
        settle();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
