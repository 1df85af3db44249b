#include "platform/widgets/WebViewDesktop.h"

#include <QLoggingCategory>
#include <QWebEnginePage>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcWebViewDesktop, "com.platform.WebViewDesktop")

namespace platform {

namespace {
// Refuses every navigation the web-view rule does not allow.
class GuardedPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        if (WebView::isAllowed(url))
            return true;
        qCWarning(lcWebViewDesktop) << "navigation refused" << url.scheme();
        return false;
    }
};
} // namespace

WebViewDesktop::WebViewDesktop(QWidget *host) : m_host(host)
{
    m_view = new QWebEngineView(host);
    m_view->setPage(new GuardedPage(m_view));
    m_view->hide();
    connect(m_view, &QWebEngineView::urlChanged, this, &WebView::locationChanged);
    connect(m_view, &QWebEngineView::loadFinished, this, &WebView::loadComplete);
}

WebViewDesktop::~WebViewDesktop()
{
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
    }
}

void WebViewDesktop::attach()
{
    if (!m_view)
        return;
    m_attached = true;
    place();
    m_view->show();
    m_view->raise();
}

void WebViewDesktop::detach()
{
    m_attached = false;
    if (m_view)
        m_view->hide();
}

void WebViewDesktop::setViewport(const QRectF &viewport)
{
    m_viewport = viewport;
    place();
}

void WebViewDesktop::place()
{
    if (m_view)
        m_view->setGeometry(m_viewport.toRect());
}

bool WebViewDesktop::load(const QUrl &url)
{
    if (!m_view || !isAllowed(url)) {
        qCWarning(lcWebViewDesktop) << "address refused" << url.scheme();
        return false;
    }
    m_view->load(url);
    return true;
}

void WebViewDesktop::reload()
{
    if (m_view)
        m_view->reload();
}

QUrl WebViewDesktop::location() const { return m_view ? m_view->url() : QUrl(); }

} // namespace platform
