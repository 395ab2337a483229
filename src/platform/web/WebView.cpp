#include "platform/web/WebView.h"

#include "platform/Trace.h"
#include "platform/web/WebEngineBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QOpenGLContext>
#include <QPointer>
#include <QVBoxLayout>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#ifndef HEYUEFANG_WEB_MODULE_DIR
#define HEYUEFANG_WEB_MODULE_DIR ""
#endif

QT_BEGIN_NAMESPACE
// Qt's own, exported from QtGui without a public header; the engine reads
// the context it sets.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace {

const QString kModuleName = QStringLiteral("heyuefang_web");

struct Engine {
    bool tried = false;
    CreateWebEngineBackend create = nullptr;
};

Engine& engine()
{
    static Engine instance;
    return instance;
}

// The engine draws with OpenGL contexts that share with one global context.
// Qt makes that context while the application starts when asked to, which
// every launch would pay for; made here, only the first web page does.
void prepareSharedContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    // Without OpenGL (offscreen) creating fails and the engine draws in
    // software, but it still reads the context's format.
    if (!context->create())
        DTRACE(QStringLiteral("no OpenGL: web pages draw in software"));
    qt_gl_set_global_share_context(context);
}

CreateWebEngineBackend loadModule()
{
    QStringList folders{QCoreApplication::applicationDirPath()};
    if (!QString::fromUtf8(HEYUEFANG_WEB_MODULE_DIR).isEmpty())
        folders << QString::fromUtf8(HEYUEFANG_WEB_MODULE_DIR);
    for (const QString& folder : folders) {
        auto* library = new QLibrary(QDir(folder).filePath(kModuleName));
        if (!library->load()) {
            delete library;
            continue;
        }
        // The library stays loaded for the rest of the run.
        if (auto create = reinterpret_cast<CreateWebEngineBackend>(library->resolve(kCreateWebEngineBackend)))
            return create;
        DTRACE(QStringLiteral("web engine module without entry: %1").arg(library->fileName()));
        delete library;
    }
    DTRACE(QStringLiteral("web engine module not found in %1").arg(folders.join(QStringLiteral(", "))));
    return nullptr;
}

// The engine's sandbox refuses to start for root and takes the whole process
// down with it. Root may run pages only with the sandbox turned off by whoever
// starts the app; the app does not turn it off itself.
bool sandboxRefusesUs()
{
#ifdef Q_OS_UNIX
    if (::geteuid() != 0)
        return false;
    if (qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") == QLatin1String("1"))
        return false;
    return !qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
#else
    return false;
#endif
}

} // namespace

bool WebView::loadEngine()
{
    Engine& e = engine();
    if (!e.tried) {
        e.tried = true;
        if (sandboxRefusesUs()) {
            DTRACE(QStringLiteral("web pages need QTWEBENGINE_DISABLE_SANDBOX=1 when run as root"));
            return false;
        }
        prepareSharedContext();
#ifdef Q_OS_LINUX
        // The engine builds what a screen reader reads of a page only when
        // this is set as it starts, and it starts with the module.
        if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
            qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
#endif
        e.create = loadModule();
    }
    return e.create != nullptr;
}

WebView::WebView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!loadEngine())
        return;

    WebEngineHooks hooks;
    const QPointer<WebView> self(this);
    hooks.started = [self] {
        if (self)
            emit self->loadStarted();
    };
    hooks.finished = [self](WebLoadResult result, const QString& error) {
        if (!self)
            return;
        switch (result) {
        case WebLoadResult::Loaded:
            emit self->loadFinished();
            break;
        case WebLoadResult::Failed:
            emit self->loadFailed(error);
            break;
        case WebLoadResult::Stopped:
            emit self->loadStopped();
            break;
        }
    };
    hooks.called = [self](const QStringList& arguments) {
        if (self && self->m_handler)
            self->m_handler(arguments);
    };
    m_backend.reset(engine().create(this, std::move(hooks)));
    layout->addWidget(m_backend->widget());
}

WebView::~WebView() = default;

void WebView::load(const QUrl& url)
{
    if (m_backend) {
        m_backend->load(url);
        return;
    }
    // As the engine would: started, then failed, after this call returns.
    QMetaObject::invokeMethod(
        this,
        [this] {
            emit loadStarted();
            emit loadFailed(QStringLiteral("no web engine"));
        },
        Qt::QueuedConnection);
}

QUrl WebView::url() const
{
    return m_backend ? m_backend->url() : QUrl();
}

void WebView::setScriptFunction(const QString& name, const QUrl& origin,
                                std::function<void(const QStringList& arguments)> handler)
{
    m_handler = std::move(handler);
    if (m_backend)
        m_backend->installFunction(name, origin);
}

void WebView::runJavaScript(const QString& script)
{
    if (m_backend)
        m_backend->runJavaScript(script);
}
