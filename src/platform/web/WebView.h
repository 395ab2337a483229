#pragma once
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

class WebEngineBackend;

// A web page with scripts, on the browser engine. The engine is big and slow
// to start, so it is loaded when the first WebView is made, not at launch;
// every later view reuses it.
//
// A page can call one native function that the owner installs with
// setScriptFunction(), only from pages of the origin given there. Calls
// reach the handler on the UI thread.
class WebView : public QWidget {
    Q_OBJECT
public:
    explicit WebView(QWidget* parent = nullptr);
    ~WebView() override;

    // False when the engine could not be loaded: the view stays blank and
    // every load fails.
    bool isAvailable() const { return m_backend != nullptr; }

    void load(const QUrl& url);
    // The address shown now (after redirects), empty before the first load.
    QUrl url() const;

    // Defines the global function `name` in pages whose scheme, host and
    // port are those of `origin`, for the loads that follow. Each call hands
    // the handler its arguments as text ("12" for 12), in order.
    void setScriptFunction(const QString& name, const QUrl& origin,
                           std::function<void(const QStringList& arguments)> handler);

    // Runs a script in the page, answering nothing.
    void runJavaScript(const QString& script);

    // Loads the engine now if it is not loaded yet; false when it cannot be.
    static bool loadEngine();

signals:
    // For each load of the main frame: started, then one of the others.
    void loadStarted();
    void loadFinished();
    void loadFailed(const QString& description);
    // Another load or a stop took its place.
    void loadStopped();

private:
    std::unique_ptr<WebEngineBackend> m_backend;
    std::function<void(const QStringList&)> m_handler;
};
