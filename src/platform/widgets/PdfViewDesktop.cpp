/*
 * Places the PDF plugin's widget over the host window and opens files that pass the address rule.
 * The viewport is remembered whether or not the widget is there, and is applied again on
 * attaching. Every use of the surface allows for a missing plugin.
 */
#include "platform/widgets/PdfViewDesktop.h"

#include "platform/widgets/PdfPlugin.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPdfViewDesktop, "com.platform.PdfViewDesktop")

namespace platform {

PdfViewDesktop::PdfViewDesktop(QWidget *host) : m_host(host), m_surface(createPdfSurface(host)) {}

PdfViewDesktop::~PdfViewDesktop() = default;

// Null without a surface, and also once the host has deleted the widget, so callers fetch it anew
// each time.
QWidget *PdfViewDesktop::view() const { return m_surface ? m_surface->widget() : nullptr; }

bool PdfViewDesktop::isReady() const { return m_surface && m_surface->isReady(); }

void PdfViewDesktop::attach()
{
    QWidget *widget = view();
    if (!widget)
        return;
    // Reached only with a widget, so isAttached() stays false when there is nothing to show.
    m_attached = true;
    widget->setGeometry(m_viewport.toRect());
    widget->show();
    widget->raise();
}

void PdfViewDesktop::detach()
{
    m_attached = false;
    if (QWidget *widget = view())
        widget->hide();
}

void PdfViewDesktop::setViewport(const QRectF &viewport)
{
    m_viewport = viewport;
    if (QWidget *widget = view())
        widget->setGeometry(m_viewport.toRect());
}

bool PdfViewDesktop::load(const QUrl &file)
{
    if (!view()) {
        qCWarning(lcPdfViewDesktop) << "no PDF engine to open" << file.scheme();
        return false;
    }
    if (!isAllowed(file)) {
        qCWarning(lcPdfViewDesktop) << "file refused" << file.scheme();
        return false;
    }
    if (!m_surface->load(file.toLocalFile())) {
        qCWarning(lcPdfViewDesktop) << "file not opened";
        // A failed open clears the location, whereas a file refused above leaves the earlier
        // document and its location as they were.
        m_location.clear();
        return false;
    }
    m_location = file;
    return true;
}

int PdfViewDesktop::pageCount() const { return m_surface ? m_surface->pageCount() : 0; }

} // namespace platform
