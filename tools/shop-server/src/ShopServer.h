#pragma once
#include "DemoShop.h"
#include "HttpServer.h"
#include "HttpTypes.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <functional>

namespace shopserver {

// The local shop server, on the loopback address. Tests start it in-process
// and script its replies; the demo executable lets the demo shop answer.
//
// A request is answered by, in this order: the next one-shot script of its
// route key, the standing script of the key, an image file for
// GET "/images/<file>", the demo shop (when the fallback is on), else a 404
// with {"status": 0, "msg": ...}. Every request is recorded first
// (see requests()).
class ShopServer : public QObject {
    Q_OBJECT
public:
    explicit ShopServer(QObject* parent = nullptr);
    ~ShopServer() override;

    // Port 0 takes a free port.
    bool start(quint16 port = 0, const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    void stop(); // drops open connections and held requests
    bool isListening() const;
    quint16 port() const;
    QString baseUrl() const;                      // "http://127.0.0.1:PORT/"
    QString url(const QString& relative) const;  // baseUrl() + relative
    QString errorString() const;

    // Scripted replies per route key (see routeKeyFor()): "member/dologin",
    // "users/rePwd", "/images/a.png"...
    void script(const QString& key, const Reply& reply);     // every time
    void scriptOnce(const QString& key, const Reply& reply); // queued, each used once, before script()
    void clearScript(const QString& key);
    void clearScripts();

    // Requests whose reply has `hold` set wait here until released.
    int heldCount(const QString& key = QString()) const;
    bool release(const QString& key = QString());                  // oldest held (of key), its own reply
    bool release(const QString& key, const Reply& reply);          // ... with another reply
    int releaseAll();
    // The next `count` requests of `key` are carried out by the demo shop,
    // but their answers are held like scripted ones: a write done while its
    // answer is lost on the way.
    void holdDemoAnswers(const QString& key, int count = 1);

    // Unscripted API requests go to the demo shop. Turning it on loads the
    // bundled data unless data is loaded already; false when that fails.
    bool setDemoFallback(bool on);
    bool demoFallback() const { return m_demoFallback; }
    DemoShop& demo() { return m_demo; }

    void setImagesFolder(const QString& folder);
    QString imagesFolder() const { return m_imagesFolder; }
    static QString bundledImagesFolder();

    // The record of requests received, in order: the newest kLogLimit of
    // them, and no more than fit in kLogBodyBytes, counting everything a
    // request keeps (its head, query, headers, body, form and parts, with
    // what each entry costs). Bodies (the raw body, the form, the parts) go
    // first, from the oldest requests on, then the oldest requests whole, so
    // that a long run or a large post does not grow the server.
    // Request::index counts every request since the server was made.
    static constexpr int kLogLimit = 1000;
    static constexpr qsizetype kLogBodyBytes = 8 * 1024 * 1024;
    const QList<Request>& requests() const { return m_log; }
    QList<Request> requestsFor(const QString& key) const;
    int requestCount(const QString& key = QString()) const; // in the record
    Request lastRequest(const QString& key = QString()) const; // empty Request when none
    void clearRequests();

    // Rewrites every demo-shop answer before it goes out (tests that feed the
    // app replies of the wrong shape); none by default.
    void setDemoReplyFilter(std::function<void(const Request&, Reply&)> filter) { m_demoFilter = std::move(filter); }

    // A line per answered request ("GET member/dologin -> 200"); none by default.
    void setConsole(std::function<void(const QString&)> console);

signals:
    void requestReceived(const shopserver::Request& request);

private:
    struct Held {
        QString key;
        QByteArray method;
        Responder responder;
        Reply reply;
    };

    void onRequest(Request request, Responder responder);
    void record(const Request& request);
    void answer(const QByteArray& method, const QString& key, const Responder& responder, const Reply& reply);
    std::optional<Reply> imageReply(const Request& request) const;

    HttpServer m_http;
    DemoShop m_demo;
    bool m_demoFallback = false;
    QString m_imagesFolder;
    QHash<QString, QList<Reply>> m_once;
    QHash<QString, Reply> m_standing;
    QList<Held> m_held;
    QHash<QString, int> m_demoHolds;
    QList<Request> m_log;
    qsizetype m_logBodyBytes = 0; // of the bodies m_log keeps
    qsizetype m_logHeadBytes = 0; // of the rest of its requests
    int m_received = 0;
    std::function<void(const QString&)> m_console;
    std::function<void(const Request&, Reply&)> m_demoFilter;
};

} // namespace shopserver
