/*
 * Implements the web surface with Qt WebEngine: a hidden view under the host widget, whose page
 * asks the caller's hook before it follows an address. Address changes and finished loads are
 * reported through the other two hooks. The view may be deleted by the host before the surface, or
 * outlive it briefly, so the surface holds a guarded pointer and a list of the hook connections.
 */
#include "platform/widgets/WebEnginePlugin.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcWebEnginePlugin, "com.platform.WebEnginePluginDesktop")

namespace platform {

namespace {

// Refuses every navigation the hooks do not allow.
class GuardedPage : public QWebEnginePage {
public:
    GuardedPage(std::function<bool(const QUrl &)> allows, QObject *parent)
        : QWebEnginePage(parent), m_allows(std::move(allows))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        // The navigation type and the main-frame flag are ignored, so a frame inside the page is
        // held to the same rule as the page itself. With no hook set, every address is refused.
        if (m_allows && m_allows(url))
            return true;
        qCWarning(lcWebEnginePlugin) << "navigation refused" << url.scheme();
        return false;
    }

private:
    std::function<bool(const QUrl &)> m_allows;
};

class Surface : public WebEngineSurface {
public:
    Surface(QWidget *host, WebEnginePlugin::Hooks hooks)
    {
        m_view = new QWebEngineView(host);
        // The page is a child of the view and goes with it. Only the allows hook is moved out
        // here; the other two are still needed below.
        m_view->setPage(new GuardedPage(std::move(hooks.allows), m_view));
        m_view->hide();
        if (hooks.urlChanged)
            m_hooked << QObject::connect(m_view, &QWebEngineView::urlChanged, m_view, hooks.urlChanged);
        if (hooks.loadFinished)
            m_hooked << QObject::connect(m_view, &QWebEngineView::loadFinished, m_view, hooks.loadFinished);
    }

    // The connections have the view as their context and would last until its delayed deletion, so
    // they are cut by hand before the hooks' owner disappears.
    ~Surface() override
    {
        // the owner of the hooks goes with the surface; the view later
        for (const QMetaObject::Connection &c : std::as_const(m_hooked))
            QObject::disconnect(c);
        if (m_view) {
            m_view->hide();
            m_view->deleteLater();
        }
    }

    QWidget *widget() const override { return m_view; }
    void load(const QUrl &url) override
    {
        if (m_view)
            m_view->load(url);
    }
    void reload() override
    {
        if (m_view)
            m_view->reload();
    }
    // An empty address once the host has deleted the view.
    QUrl url() const override { return m_view ? m_view->url() : QUrl(); }

private:
    QPointer<QWebEngineView> m_view;
    // Holds the hook connections alone, so that the destructor leaves the view's other connections
    // in place.
    QList<QMetaObject::Connection> m_hooked;
};

} // namespace

class WebEnginePluginDesktop : public QObject, public WebEnginePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QZM_WEBENGINE_PLUGIN_IID)
    Q_INTERFACES(platform::WebEnginePlugin)

public:
    std::unique_ptr<WebEngineSurface> createSurface(QWidget *host, Hooks hooks) override
    {
        return std::make_unique<Surface>(host, std::move(hooks));
    }
};

} // namespace platform

#include "WebEnginePluginDesktop.moc"
