// The demo shop server: answers the app on 127.0.0.1 from the demo data.
#include "ShopServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

void printLine(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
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

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local demo shop server (loopback only)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (default 8618)."),
                                        QStringLiteral("N"), QStringLiteral("8618"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Demo data file (JSON)."),
                                        QStringLiteral("FILE"));
    parser.addOption(portOption);
    parser.addOption(dataOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "invalid port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    const QString dataFile = parser.isSet(dataOption) ? parser.value(dataOption) : defaultDataFile();

    shopserver::ShopServer server;
    server.demo().setConsole(printLine);
    server.setConsole(printLine);
    QString error;
    if (!server.demo().load(dataFile, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    server.setDemoFallback(true);
    server.setImagesFolder(QFileInfo(dataFile).absolutePath() + QStringLiteral("/images"));
    if (!server.start(quint16(port), QHostAddress(QHostAddress::LocalHost))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u: %s\n", port, qPrintable(server.errorString()));
        return 1;
    }
    printLine(QStringLiteral("shop server on %1 (data %2)").arg(server.baseUrl(), QFileInfo(dataFile).absoluteFilePath()));
    return app.exec();
}
