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

QList<WebViewFake *> &fakes()
{
    static QList<WebViewFake *> list;
    return list;
}
} // namespace

bool WebView::isAllowed(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.isValid() && !url.host().isEmpty();
    if (!url.isLocalFile())
        return false;
    const QString product = QDir::cleanPath(QDir(Folders::instance().documents()).absoluteFilePath(QStringLiteral("Qorvane")));
    const QString file = QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath());
    return file.startsWith(product + QLatin1Char('/'));
}

std::unique_ptr<WebView> WebView::create()
{
    if (const Factory &f = factorySlot())
        return f();
    return std::make_unique<WebViewFake>();
}

void WebView::setFactory(Factory factory) { factorySlot() = std::move(factory); }

WebViewFake::~WebViewFake() { fakes().removeAll(this); }

void WebViewFake::attach()
{
    if (!fakes().contains(this))
        fakes().append(this);
    ++attaches;
    m_attached = true;
}

void WebViewFake::detach()
{
    ++detaches;
    m_attached = false;
}

bool WebViewFake::load(const QUrl &url)
{
    if (!isAllowed(url)) {
        qCWarning(lcWebView) << "address refused" << url.scheme();
        return false;
    }
    loaded.append(url);
    m_location = url;
    return true;
}

void WebViewFake::navigate(const QUrl &url)
{
    m_location = url;
    emit locationChanged(url);
    emit loadComplete(true);
}

int WebViewFake::attachedCount()
{
    int n = 0;
    for (const WebViewFake *f : fakes())
        n += f->isAttached() ? 1 : 0;
    return n;
}

QList<WebViewFake *> WebViewFake::all() { return fakes(); }

} // namespace platform
