/*
 * Decides which addresses a web view may load, makes views through a replaceable factory, and
 * supplies the view used when no factory is set. That view applies the same address rule and only
 * records what it is given.
 */
#include "platform/WebView.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWebView, "com.platform.WebView")

namespace platform {

namespace {
WebView::Factory &factorySlot()
{
    static WebView::Factory factory;
    return factory;
}
} // namespace

bool WebView::isAllowed(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.isValid() && !url.host().isEmpty();
    if (!url.isLocalFile())
        return false;
    // Both paths are made absolute and cleaned before the comparison, so a ".." step cannot make
    // an outside file look like an inside one.
    const QString product =
        QDir::cleanPath(QDir(Folders::instance().documents()).absoluteFilePath(QStringLiteral("Qorvane")));
    const QString file = QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath());
    // The added slash keeps out a sibling folder whose name merely starts with the product
    // folder's name.
    return file.startsWith(product + QLatin1Char('/'));
}

std::unique_ptr<WebView> WebView::create()
{
    if (const Factory &f = factorySlot())
        return f();
    return std::make_unique<WebViewNull>(QStringLiteral("no window to show it in"));
}

void WebView::setFactory(Factory factory) { factorySlot() = std::move(factory); }

WebViewNull::WebViewNull(const QString &reason, QObject *parent) : WebView(parent), m_reason(reason) {}

void WebViewNull::attach()
{
    // Warns once per attachment; a repeated attach() stays quiet until detach() resets the flag.
    if (!m_attached)
        qCWarning(lcWebView) << "web view not shown:" << m_reason;
    m_attached = true;
}

bool WebViewNull::load(const QUrl &url)
{
    if (!isAllowed(url)) {
        qCWarning(lcWebView) << "address refused" << url.scheme();
        return false;
    }
    m_location = url;
    return true;
}

} // namespace platform
