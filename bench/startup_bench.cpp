// Start-up held against its floor (startup_floor): both run as child
// processes against an in-process demo shop, interleaved, the order of each
// pair alternating. For each run, at its mark:
//   the app:   the hot cities are asked for (the home's first store page is
//              applied then);
//   the floor: its third answer is in.
// Read at the mark: wall time since exec, the process's CPU time (every
// thread, user + system), its peak resident memory and its shared objects.
// Each app first runs once uncounted in the rounds' home and stays up a few
// seconds past its mark, so that the icons it drew are kept for the rounds,
// as on every launch but the very first.
//
//   ./build/bench/startup_bench [pairs [app ...]]
// pairs: 25 by default; app: the app programs to hold against the floor
// (default this build's; give an older build's too to compare before and
// after in one run). Offscreen unless QT_QPA_PLATFORM is set.
#include "ShopServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
    double peakMb = 0;
    int objects = 0;
};

// Time on a processor, summed over the live threads (schedstat counts in
// nanoseconds, where stat's clock ticks are 10 ms coarse).
double cpuMsOf(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    double total = 0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (file.open(QIODevice::ReadOnly))
            total += file.readAll().split(' ').first().toDouble() / 1e6;
    }
    return total;
}

double peakMbOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

int objectsOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QSet<QByteArray> names;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash >= 0 && line.contains(".so"))
            names.insert(line.mid(slash));
    }
    return int(names.size());
}

// Runs one child until its mark (or 30 s), and `lingerMs` past it; a zero
// sample on failure.
Sample runOnce(shopserver::ShopServer& shop, const QString& program, const QStringList& arguments,
               bool markByShop, const QProcessEnvironment& environment, int lingerMs = 0)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    Sample sample;
    QEventLoop loop;
    QElapsedTimer clock;
    bool marked = false;
    const auto mark = [&] {
        if (marked)
            return;
        marked = true;
        sample.wallMs = double(clock.nsecsElapsed()) / 1e6;
        const qint64 pid = process.processId();
        sample.cpuMs = cpuMsOf(pid);
        sample.peakMb = peakMbOf(pid);
        sample.objects = objectsOf(pid);
        if (lingerMs > 0)
            QTimer::singleShot(lingerMs, &loop, &QEventLoop::quit);
        else
            loop.quit();
    };
    QMetaObject::Connection byShop;
    if (markByShop) {
        byShop = QObject::connect(&shop, &shopserver::ShopServer::requestReceived, &loop,
                                  [&](const shopserver::Request& request) {
                                      if (request.rawQuery.contains("get_hatch_city"))
                                          mark();
                                  });
    } else {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
            if (process.readAllStandardOutput().contains("ready"))
                mark();
        });
    }
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    clock.start();
    process.start(program, arguments);
    loop.exec();
    QObject::disconnect(byShop);
    process.kill();
    process.waitForFinished(5000);
    if (!marked)
        std::fprintf(stderr, "%s: no mark (%s)\n", qPrintable(program),
                     process.readAllStandardError().right(400).constData());
    return marked ? sample : Sample{};
}

// Long enough for the icon store's write (a few seconds after the first
// drawing) to have landed.
constexpr int kFirstRunLingerMs = 5000;

// The value a given share of the runs stay under (0.5: the median).
double quantile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double at = share * double(values.size() - 1);
    const size_t below = size_t(at);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - double(below));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25;
    const QString folder = QCoreApplication::applicationDirPath();
    QStringList appPrograms;
    for (int i = 2; i < argc; ++i)
        appPrograms << QString::fromLocal8Bit(argv[i]);
    if (appPrograms.isEmpty())
        appPrograms << QDir(folder).filePath(QStringLiteral("../heyuefang"));
    const QString floorProgram = QDir(folder).filePath(QStringLiteral("startup_floor"));

    shopserver::ShopServer shop;
    if (!shop.start() || !shop.setDemoFallback(true)) {
        std::fprintf(stderr, "the shop did not start: %s\n", qPrintable(shop.errorString()));
        return 1;
    }

    // A home past the guide, so that the home page is the first screen.
    QTemporaryDir home;
    {
        QFile defaults(QDir(home.path()).filePath(QStringLiteral("defaults.json")));
        defaults.open(QIODevice::WriteOnly);
        defaults.write("{\"firstLaunch\": true}");
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HEYUEFANG_TRACE"), QStringLiteral("0"));

    const QStringList appArguments{QStringLiteral("--api-base"), shop.baseUrl(), QStringLiteral("--home"),
                                   home.path()};
    std::vector<Sample> firstRuns;
    for (const QString& program : appPrograms) {
        firstRuns.push_back(runOnce(shop, program, appArguments, true, environment, kFirstRunLingerMs));
        shop.clearRequests();
        // The pictures fetched meanwhile go: every run starts without them,
        // as the rounds always have (each ends at its mark).
        QDir(QDir(home.path()).filePath(QStringLiteral("caches/images"))).removeRecursively();
    }

    std::vector<std::vector<Sample>> appRuns(appPrograms.size());
    std::vector<Sample> floorRuns;
    for (int i = 0; i < pairs; ++i) {
        const auto runApp = [&](int which) {
            appRuns[which].push_back(runOnce(shop, appPrograms.at(which), appArguments, true, environment));
            shop.clearRequests();
        };
        const auto runFloor = [&] {
            floorRuns.push_back(runOnce(shop, floorProgram, {shop.baseUrl()}, false, environment));
            shop.clearRequests();
        };
        // The floor and each app in turn, the order turning every round.
        const int turns = int(appPrograms.size()) + 1;
        for (int t = 0; t < turns; ++t) {
            const int which = (t + i) % turns;
            if (which == turns - 1)
                runFloor();
            else
                runApp(which);
        }
    }

    const auto column = [](const std::vector<Sample>& runs, double Sample::*field, double share) {
        std::vector<double> values;
        for (const Sample& s : runs)
            if (s.wallMs > 0)
                values.push_back(s.*field);
        return quantile(values, share);
    };
    const auto objects = [](const std::vector<Sample>& runs) {
        int most = 0;
        for (const Sample& s : runs)
            most = std::max(most, s.objects);
        return most;
    };
    // Other work on the machine only ever adds time: the lower quartile is
    // the steadier figure when comparing builds.
    std::printf("medians (and lower quartiles) of %d interleaved rounds (%s)\n", pairs,
                qPrintable(environment.value(QStringLiteral("QT_QPA_PLATFORM"))));
    for (int a = 0; a < appPrograms.size(); ++a) {
        std::printf("\n%s\n", qPrintable(appPrograms.at(a)));
        std::printf("%-28s %18s %18s %14s\n", "", "app", "floor", "ratio");
        const auto row = [&](const char* name, double Sample::*field) {
            const double x = column(appRuns[a], field, 0.5), f = column(floorRuns, field, 0.5);
            const double xq = column(appRuns[a], field, 0.25), fq = column(floorRuns, field, 0.25);
            std::printf("%-28s %10.1f (%5.1f) %10.1f (%5.1f) %6.2f (%5.2f)\n", name, x, xq, f, fq,
                        f > 0 ? x / f : 0.0, fq > 0 ? xq / fq : 0.0);
        };
        row("exec to mark, wall ms", &Sample::wallMs);
        row("CPU to mark, ms", &Sample::cpuMs);
        row("peak memory, MB", &Sample::peakMb);
        std::printf("%-28s %10d %10d\n", "shared objects", objects(appRuns[a]), objects(floorRuns));
        std::printf("%-28s %10.1f wall ms, %.1f CPU ms, %.1f MB, %d shared objects\n", "first run (uncounted)",
                    firstRuns[a].wallMs, firstRuns[a].cpuMs, firstRuns[a].peakMb, firstRuns[a].objects);
    }
    return 0;
}
