/*
 * Holds an address and shows it in a native web view placed at the element's rectangle.
 * setSource() stores the address and writes a filled page file, but does not load; makeViewer()
 * creates the view, and refresh() or show() places it and loads the address. m_placed records
 * whether the present view has had its first load.
 */
#include "components/ViewerUrl.h"

#include "com/Resource.h"
#include "com/util/RowText.h"
#include "platform/Folders.h"
#include "platform/WebView.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QUrl>

Q_LOGGING_CATEGORY(lcViewerUrl, "components.ViewerUrl")

ViewerUrl::ViewerUrl(QGraphicsItem *parent) : PageComponent(parent) {}

ViewerUrl::~ViewerUrl() { remove(); }

QString ViewerUrl::fillViewerPage(const QString &page, const QString &url, double autoPlay)
{
    QString text = page;
    const QString videoUrl = QStringLiteral("{VIDEOURL}");
    const QString autoPlayKey = QStringLiteral("{AUTOPLAY}");
    // the address goes into an attribute of the page: escaped, quotes included
    QString escaped = url.toHtmlEscaped();
    // Done after toHtmlEscaped(), which leaves apostrophes alone; done before it, the ampersand of
    // this entity would be escaped again.
    escaped.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    if (const qsizetype at = text.indexOf(videoUrl); at >= 0)
        text.replace(at, videoUrl.size(), escaped);
    // Only exactly 1 switches it on; 0 or 2 leaves the place empty.
    const QString flag = autoPlay == 1 ? QStringLiteral("autoplay") : QString();
    if (const qsizetype at = text.indexOf(autoPlayKey); at >= 0)
        text.replace(at, autoPlayKey.size(), flag);
    return text;
}

void ViewerUrl::setSource(const QString &url, double autoPlay)
{
    // Stored before the file work, so the address is held even if the page cannot be read or
    // written.
    m_url = url;
    m_autoPlay = autoPlay;
    const QString from = QDir(platform::Folders::instance().applicationFolder()).filePath(VIEWER_PAGE);
    const QString product = RowText::productFolder();
    const QString to = QDir(product).filePath(VIEWER_PAGE);
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        qCWarning(lcViewerUrl) << "viewer page not readable" << from << in.errorString();
        return;
    }
    const QString filled = fillViewerPage(QString::fromUtf8(in.readAll()), url, autoPlay);
    QDir().mkpath(product);
    // QSaveFile replaces the target only on commit(), so a failed write keeps the earlier page.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly) || out.write(filled.toUtf8()) < 0 || !out.commit())
        qCWarning(lcViewerUrl) << "viewer page not written" << to << out.errorString();
}

void ViewerUrl::creationComplete()
{
    if (showMode == Resource::SHOWMODE_LAYOUT || showMode == Resource::SHOWMODE_GROUPS)
        makeViewer();
    // Does nothing if no view was made above.
    refresh();
}

void ViewerUrl::makeViewer()
{
    if (m_webView)
        return;
    m_webView = platform::WebView::create();
    m_placed = false;
    if (m_webView)
        m_webView->attach();
}

void ViewerUrl::load()
{
    if (!m_webView || m_url.isEmpty())
        return;
    // Only the scheme is logged, not the address.
    if (!m_webView->load(QUrl(m_url)))
        qCWarning(lcViewerUrl) << "address not loaded" << QUrl(m_url).scheme();
}

void ViewerUrl::refresh()
{
    if (!m_webView)
        return;
    m_webView->setViewport(viewRect());
    if (!m_placed) {
        // Later calls only move the view, so a new address needs show().
        m_placed = true;
        load();
    }
}

void ViewerUrl::show()
{
    if (!m_webView || m_url.isEmpty())
        return;
    m_webView->setViewport(viewRect());
    m_placed = true;
    load();
}

void ViewerUrl::remove(bool)
{
    if (!m_webView)
        return;
    // Taken out of the member first, so the object already counts as having no view while detach()
    // runs.
    std::unique_ptr<platform::WebView> view = std::move(m_webView);
    view->detach();
    m_placed = false;
}
