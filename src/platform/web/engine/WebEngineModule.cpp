// The browser engine behind WebView, built as a module of its own and loaded
// with the first web page. See WebEngineBackend.h.
#include "platform/web/WebEngineBackend.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>

namespace {

const QString kBridgeObject = QStringLiteral("bridge");
const QString kScriptName = QStringLiteral("heyuefang-bridge");

// A JSON string literal, safe to place in a script.
QString quoted(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Runs at document creation in every main frame. It defines the function
// only where the origin matches, and talks to the application over the web
// channel, which the page below gives only to pages of that origin.
QString bridgeScript(const QString& functionName, const QUrl& origin)
{
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channelScript.open(QIODevice::ReadOnly);
    return QStringLiteral("(function() {\n"
                          "if (location.origin !== %1) return;\n"
                          "%2\n"
                          "var bridge = null, waiting = [], connecting = false;\n"
                          "function connect() {\n"
                          "  if (bridge || connecting || typeof qt === 'undefined' || !qt.webChannelTransport) return;\n"
                          "  connecting = true;\n"
                          "  new QWebChannel(qt.webChannelTransport, function(channel) {\n"
                          "    bridge = channel.objects[%3];\n"
                          "    waiting.forEach(function(args) { bridge.call(args); });\n"
                          "    waiting = [];\n"
                          "  });\n"
                          "}\n"
                          "window[%4] = function() {\n"
                          "  var args = Array.prototype.map.call(arguments, function(value) { return String(value); });\n"
                          "  if (bridge) bridge.call(args); else { waiting.push(args); connect(); }\n"
                          "};\n"
                          "connect();\n"
                          "})();\n")
        .arg(quoted(originText(origin)), QString::fromUtf8(channelScript.readAll()), quoted(kBridgeObject),
             quoted(functionName));
}

class ScriptBridge : public QObject {
    Q_OBJECT
public:
    std::function<void(const QStringList&)> called;

    Q_INVOKABLE void call(const QStringList& arguments)
    {
        if (called)
            called(arguments);
    }
};

class BridgePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    std::function<void(const QUrl&)> navigating;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (isMainFrame && navigating)
            navigating(url);
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
};

// The engine draws a page through a window of its own that is never shown;
// Qt titles it "Offscreen", and a screen reader lists it beside the app's
// window as a second, empty frame. Untitled, it says nothing.
void untitleHiddenWindows()
{
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->inherits("QQuickWindow") && window->title() == QLatin1String("Offscreen"))
            window->setTitle(QString());
}

class DrawingWindowWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildPolished || event->type() == QEvent::Show)
            untitleHiddenWindows();
        return QObject::eventFilter(watched, event);
    }
};

class EngineBackend final : public WebEngineBackend {
public:
    EngineBackend(QWidget* parent, WebEngineHooks hooks) : m_hooks(std::move(hooks))
    {
        m_view = new QWebEngineView(parent);
        m_page = new BridgePage(m_view);
        m_view->setPage(m_page);
        m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        // A page that does not load is the screen's to report, in Chinese;
        // the engine's own error page would sit under it in English.
        m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        // Pages scroll by dragging and the wheel, as the app's own pages do,
        // with no desktop scroll bar.
        m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        m_view->installEventFilter(new DrawingWindowWatch(m_view));
        m_channel = new QWebChannel(m_page);
        m_bridge = new ScriptBridge;
        m_bridge->setParent(m_channel);
        m_channel->registerObject(kBridgeObject, m_bridge);
        m_bridge->called = [this](const QStringList& arguments) {
            // The channel follows navigations; this also covers a call that
            // raced one.
            if (m_hooks.called && isSameOrigin(m_page->url(), m_origin))
                m_hooks.called(arguments);
        };
        m_page->navigating = [this](const QUrl& url) { updateChannel(url); };
        QObject::connect(m_page, &QWebEnginePage::urlChanged, m_view, [this](const QUrl& url) { updateChannel(url); });
        QObject::connect(m_page, &QWebEnginePage::loadingChanged, m_view, [this](const QWebEngineLoadingInfo& info) {
            switch (info.status()) {
            case QWebEngineLoadingInfo::LoadStartedStatus:
                untitleHiddenWindows();
                if (m_hooks.started)
                    m_hooks.started();
                break;
            case QWebEngineLoadingInfo::LoadSucceededStatus:
                if (m_hooks.finished)
                    m_hooks.finished(WebLoadResult::Loaded, QString());
                break;
            case QWebEngineLoadingInfo::LoadStoppedStatus:
                if (m_hooks.finished)
                    m_hooks.finished(WebLoadResult::Stopped, QString());
                break;
            case QWebEngineLoadingInfo::LoadFailedStatus:
                if (m_hooks.finished)
                    m_hooks.finished(WebLoadResult::Failed, info.errorString());
                break;
            }
        });
    }

    ~EngineBackend() override { delete m_view; }

    QWidget* widget() override { return m_view; }
    void load(const QUrl& url) override { m_page->load(url); }
    QUrl url() const override { return m_page->url(); }

    void installFunction(const QString& name, const QUrl& origin) override
    {
        m_origin = origin;
        QWebEngineScript script;
        script.setName(kScriptName);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        script.setSourceCode(bridgeScript(name, origin));
        for (const QWebEngineScript& old : m_page->scripts().find(kScriptName))
            m_page->scripts().remove(old);
        m_page->scripts().insert(script);
        updateChannel(m_page->requestedUrl());
    }

    void runJavaScript(const QString& script) override { m_page->runJavaScript(script); }

private:
    void updateChannel(const QUrl& url)
    {
        const bool allowed = m_origin.isValid() && isSameOrigin(url, m_origin);
        if (allowed && m_page->webChannel() != m_channel)
            m_page->setWebChannel(m_channel);
        else if (!allowed && m_page->webChannel())
            m_page->setWebChannel(nullptr);
    }

    WebEngineHooks m_hooks;
    QWebEngineView* m_view = nullptr;
    BridgePage* m_page = nullptr;
    QWebChannel* m_channel = nullptr;
    ScriptBridge* m_bridge = nullptr;
    QUrl m_origin;
};

} // namespace

extern "C" Q_DECL_EXPORT WebEngineBackend* heyuefang_create_web_engine(QWidget* parent, WebEngineHooks hooks)
{
    return new EngineBackend(parent, std::move(hooks));
}

#include "WebEngineModule.moc"
