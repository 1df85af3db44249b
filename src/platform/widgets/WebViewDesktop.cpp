#include "platform/widgets/WebViewDesktop.h"

#include "platform/widgets/WebEnginePlugin.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QtGui/private/qopenglcontext_p.h>
#include <optional>

Q_LOGGING_CATEGORY(lcWebViewDesktop, "com.platform.WebViewDesktop")

namespace platform {

namespace {

std::optional<QString> &pluginPathOverride()
{
    static std::optional<QString> path;
    return path;
}

QOpenGLContext *s_shareContext = nullptr;

void deleteShareContext()
{
    if (qt_gl_global_share_context() == s_shareContext)
        qt_gl_set_global_share_context(nullptr);
    delete s_shareContext;
    s_shareContext = nullptr;
}

// The web engine draws through a context shared with the application's. It
// makes that context itself when it is linked and so loaded before the
// application exists; loaded later it needs one made the same way first. No
// other context exists yet that ought to share with it, and making it at
// start would load the graphics driver for every start of the player.
void ensureShareContext()
{
    if (qt_gl_global_share_context())
        return;
    s_shareContext = new QOpenGLContext;
    s_shareContext->setFormat(QSurfaceFormat::defaultFormat());
    if (!s_shareContext->create())
        qCWarning(lcWebViewDesktop) << "no shared graphics context for the web engine";
    qt_gl_set_global_share_context(s_shareContext);
    qAddPostRoutine(deleteShareContext);
}

// Loaded once and kept for the life of the program; a failed load is tried
// again by the next view.
WebEnginePlugin *webEngine()
{
    static WebEnginePlugin *plugin = nullptr;
    if (plugin)
        return plugin;
    ensureShareContext();
    QPluginLoader loader(WebViewDesktop::pluginPath());
    QObject *root = loader.instance();
    plugin = qobject_cast<WebEnginePlugin *>(root);
    if (!plugin)
        qCWarning(lcWebViewDesktop).noquote()
            << "the web engine plugin could not be loaded:"
            << (root ? QStringLiteral("not a web engine plugin") : loader.errorString());
    return plugin;
}

} // namespace

QString WebViewDesktop::pluginPath()
{
    return pluginPathOverride().value_or(QCoreApplication::applicationDirPath()
                                         + QStringLiteral("/plugins/qzmwebengine"));
}

void WebViewDesktop::setPluginPathForTests(const QString &path)
{
    if (path.isEmpty())
        pluginPathOverride().reset();
    else
        pluginPathOverride() = path;
}

WebViewDesktop::WebViewDesktop(QWidget *host) : m_host(host)
{
    WebEnginePlugin *engine = host ? webEngine() : nullptr;
    if (!engine)
        return;
    WebEnginePlugin::Hooks hooks;
    hooks.allows = &WebView::isAllowed;
    hooks.urlChanged = [this](const QUrl &url) { emit locationChanged(url); };
    hooks.loadFinished = [this](bool ok) { emit loadComplete(ok); };
    m_surface = engine->createSurface(host, std::move(hooks));
}

WebViewDesktop::~WebViewDesktop() = default;

QWidget *WebViewDesktop::view() const { return m_surface ? m_surface->widget() : nullptr; }

void WebViewDesktop::attach()
{
    QWidget *widget = view();
    if (!widget)
        return;
    m_attached = true;
    place();
    widget->show();
    widget->raise();
}

void WebViewDesktop::detach()
{
    m_attached = false;
    if (QWidget *widget = view())
        widget->hide();
}

void WebViewDesktop::setViewport(const QRectF &viewport)
{
    m_viewport = viewport;
    place();
}

void WebViewDesktop::place()
{
    if (QWidget *widget = view())
        widget->setGeometry(m_viewport.toRect());
}

bool WebViewDesktop::load(const QUrl &url)
{
    if (!view()) {
        qCWarning(lcWebViewDesktop) << "no web engine to load" << url.scheme();
        return false;
    }
    if (!isAllowed(url)) {
        qCWarning(lcWebViewDesktop) << "address refused" << url.scheme();
        return false;
    }
    m_surface->load(url);
    return true;
}

void WebViewDesktop::reload()
{
    if (view())
        m_surface->reload();
}

QUrl WebViewDesktop::location() const { return m_surface ? m_surface->url() : QUrl(); }

} // namespace platform
