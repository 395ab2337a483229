// The floor the app's start is held against: a bare Qt window with a
// Chinese label that asks the shop for the same three things the home page
// asks for at start (headlines, first store page, hot cities), one after
// the other, and says "ready" when the third answer is in.
#include <QApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("http://127.0.0.1:8618/");
    QLabel label(QStringLiteral("禾悦坊"));
    label.resize(375, 667);
    label.show();

    const QStringList paths{
        QStringLiteral("plugins/appapi/index.php?app=home&act=advertIndex12"),
        QStringLiteral("plugins/appapi/index.php?app=home&ad_id=14&p=1&psize=10&top_id=1&sort=1"
                       "&lng=114.027127&lat=22.532482&region_ids=2765&recommended=1&city_id=2765"
                       "&get_storelist=10"),
        QStringLiteral("plugins/appapi/index.php?app=hatch&act=get_hatch_city"),
    };
    QNetworkAccessManager network;
    int next = 0;
    std::function<void()> ask = [&] {
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(base + paths.at(next))));
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply] {
            reply->readAll();
            reply->deleteLater();
            if (++next < paths.size()) {
                ask();
                return;
            }
            std::printf("ready\n");
            std::fflush(stdout);
        });
    };
    ask();
    return app.exec();
}
