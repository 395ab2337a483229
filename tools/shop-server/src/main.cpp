// The demo shop server: answers the app on 127.0.0.1 from the demo data,
// keeping what it is told in its state folder. SIGTERM or SIGINT stops it
// cleanly: the request in hand is answered, the database closed and the
// folder freed.
#include "ConsoleText.h"
#include "ShopServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int stopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    // All a handler may safely do: the event loop reads it between requests.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop once the request in hand is done;
// a signal during the start is read when the loop begins.
bool stopOnSignals(QCoreApplication& app)
{
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto* notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

// Lines carry what clients sent (route keys, numbers): escaped, none can
// pass for a line of the server's own or reach the terminal.
void printLine(const QString& line)
{
    std::fprintf(stdout, "%s\n", shopserver::consoleText(line).toLocal8Bit().constData());
    std::fflush(stdout);
}

// Installed layout first (<prefix>/bin and <prefix>/share/...), then the sources.
QString defaultDataFile()
{
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("../share/heyuefang/shop-server/demo.json"));
    if (QFileInfo::exists(installed))
        return QFileInfo(installed).canonicalFilePath();
    return shopserver::DemoShop::bundledDataFile();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("heyuefang-shop-server"));
    if (!stopOnSignals(app)) {
        std::fprintf(stderr, "cannot catch SIGTERM and SIGINT\n");
        return 1;
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local demo shop server (loopback only)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (default 8618)."),
                                        QStringLiteral("N"), QStringLiteral("8618"));
    const QCommandLineOption dataOption(
        QStringLiteral("data"), QStringLiteral("Demo data file (JSON), read on the first start and on --reset."),
        QStringLiteral("FILE"));
    const QCommandLineOption stateOption(
        QStringLiteral("state"),
        QStringLiteral("Folder of the shop's database and uploaded pictures (default %1).")
            .arg(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)),
        QStringLiteral("DIR"));
    const QCommandLineOption resetOption(QStringLiteral("reset"),
                                         QStringLiteral("Forget what users changed and start again from the data file."));
    parser.addOption(portOption);
    parser.addOption(dataOption);
    parser.addOption(stateOption);
    parser.addOption(resetOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "invalid port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    const QString dataFile = parser.isSet(dataOption) ? parser.value(dataOption) : defaultDataFile();
    const QString stateFolder = parser.isSet(stateOption)
                                    ? parser.value(stateOption)
                                    : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);

    shopserver::ShopServer server;
    server.demo().setConsole(printLine);
    server.setConsole(printLine);
    QString error;
    const auto start = parser.isSet(resetOption) ? shopserver::ShopState::Start::Reset
                                                 : shopserver::ShopState::Start::Keep;
    if (!server.demo().openState(stateFolder, start, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (const int stray = server.demo().state().strayUploadsRemoved())
        printLine(QStringLiteral("removed %1 files of uploads that a stopped server had not recorded").arg(stray));
    if (const int unused = server.demo().uploadsRemovedAtStart())
        printLine(QStringLiteral("removed %1 uploaded files that nothing refers to any more").arg(unused));
    if (const int mended = server.demo().state().modesMended())
        printLine(QStringLiteral("made %1 files and folders of %2 private to their owner (other users could read them)")
                      .arg(mended)
                      .arg(QFileInfo(server.demo().stateFile()).absolutePath()));
    // Seeded once: later starts keep what users changed.
    if (!server.demo().isLoaded()) {
        if (!server.demo().load(dataFile, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        printLine(QStringLiteral("seeded %1 from %2").arg(server.demo().stateFile(), QFileInfo(dataFile).absoluteFilePath()));
    }
    server.setDemoFallback(true);
    server.setImagesFolder(QFileInfo(dataFile).absolutePath() + QStringLiteral("/images"));
    if (!server.start(quint16(port), QHostAddress(QHostAddress::LocalHost))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u: %s\n", port, qPrintable(server.errorString()));
        return 1;
    }
    printLine(QStringLiteral("shop server on %1 (state %2)").arg(server.baseUrl(), server.demo().stateFile()));
    const int code = app.exec();
    // Stopped by a signal, between requests: what was answered is committed.
    const QString stateFile = server.demo().stateFile();
    server.stop();
    const QString kept = server.demo().closeState();
    if (!kept.isEmpty()) {
        // Not a clean stop: said, and the exit code says it too.
        printLine(QStringLiteral("shop server stopped (state %1), but not cleanly").arg(stateFile));
        std::fprintf(stderr, "%s\n", qPrintable(kept));
        return code == 0 ? 1 : code;
    }
    printLine(QStringLiteral("shop server stopped (state %1)").arg(stateFile));
    return code;
}
