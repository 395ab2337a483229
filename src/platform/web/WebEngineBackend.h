#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QWidget;

// The seam between WebView and the browser engine, which lives in a module
// of its own (libheyuefang_web) so that the engine is loaded with the first
// web page rather than at launch. Header only: the module links nothing of
// ours, so both sides share no state but what crosses here.

// How a load of the main frame ended. Stopped: another load or a stop()
// took its place.
enum class WebLoadResult { Loaded, Failed, Stopped };

struct WebEngineHooks {
    std::function<void()> started;
    // error: the engine's description of a failure.
    std::function<void(WebLoadResult result, const QString& error)> finished;
    // A page called the installed function; the arguments as text, in order.
    std::function<void(const QStringList& arguments)> called;
};

class WebEngineBackend {
public:
    virtual ~WebEngineBackend() = default;

    // The engine's view, a child of the parent given at creation.
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url) = 0;
    virtual QUrl url() const = 0;
    // Defines the global function `name` in pages whose origin (scheme, host
    // and port) is `origin`'s; calls reach hooks.called. Pages of any other
    // origin get neither the function nor the channel behind it.
    virtual void installFunction(const QString& name, const QUrl& origin) = 0;
    virtual void runJavaScript(const QString& script) = 0;
};

// The module's one entry point, looked up by name.
using CreateWebEngineBackend = WebEngineBackend* (*)(QWidget* parent, WebEngineHooks hooks);
inline constexpr char kCreateWebEngineBackend[] = "heyuefang_create_web_engine";

// Same scheme, host and port (a missing port is the scheme's default).
inline bool isSameOrigin(const QUrl& a, const QUrl& b)
{
    if (!a.isValid() || !b.isValid() || a.host().isEmpty())
        return false;
    const auto defaultPort = [](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defaultPort(a) == defaultPort(b);
}

// The origin as a page's script reads it (location.origin): the port only
// when it is not the scheme's default.
inline QString originText(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    const int standard = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString text = scheme + QStringLiteral("://") + host;
    if (url.port() != -1 && url.port() != standard)
        text += QLatin1Char(':') + QString::number(url.port());
    return text;
}
