/*
 * Supplies PDF views from an installable factory or, without one, a view that draws nothing but
 * keeps its attached state, viewport and file.
 */
#include "platform/PdfView.h"

#include "platform/WebView.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPdfView, "com.platform.PdfView")

namespace platform {

namespace {
PdfView::Factory &factorySlot()
{
    static PdfView::Factory factory;
    return factory;
}
} // namespace

bool PdfView::isAllowed(const QUrl &file)
{
    // the web-view rule, local files only
    return file.isLocalFile() && WebView::isAllowed(file);
}

std::unique_ptr<PdfView> PdfView::create()
{
    // An empty std::function tests false, so setting an empty factory brings back the null view.
    if (const Factory &f = factorySlot())
        return f();
    return std::make_unique<PdfViewNull>(QStringLiteral("no window to show it in"));
}

void PdfView::setFactory(Factory factory) { factorySlot() = std::move(factory); }

PdfViewNull::PdfViewNull(const QString &reason, QObject *parent) : PdfView(parent), m_reason(reason) {}

void PdfViewNull::attach()
{
    // Attaching twice in a row warns once; after detach() the next attach() warns again.
    if (!m_attached)
        qCWarning(lcPdfView) << "PDF view not shown:" << m_reason;
    m_attached = true;
}

bool PdfViewNull::load(const QUrl &file)
{
    // A refused file leaves the earlier location in place.
    if (!isAllowed(file)) {
        qCWarning(lcPdfView) << "file refused" << file.scheme();
        return false;
    }
    m_location = file;
    return true;
}

} // namespace platform
