#include "platform/widgets/PdfViewDesktop.h"

#include "platform/widgets/PdfPageView.h"

#include <QLoggingCategory>
#include <QPdfDocument>
#include <QPdfView>

Q_LOGGING_CATEGORY(lcPdfViewDesktop, "com.platform.PdfViewDesktop")

namespace platform {

PdfViewDesktop::PdfViewDesktop(QWidget *host) : m_host(host), m_document(new QPdfDocument(this))
{
    m_view = new PdfPageView(host);
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->hide();
}

PdfViewDesktop::~PdfViewDesktop()
{
    if (m_view) {
        m_view->hide();
        m_view->setDocument(nullptr);
        m_view->deleteLater();
    }
}

void PdfViewDesktop::attach()
{
    if (!m_view)
        return;
    m_attached = true;
    m_view->setGeometry(m_viewport.toRect());
    m_view->show();
    m_view->raise();
}

void PdfViewDesktop::detach()
{
    m_attached = false;
    if (m_view)
        m_view->hide();
}

void PdfViewDesktop::setViewport(const QRectF &viewport)
{
    m_viewport = viewport;
    if (m_view)
        m_view->setGeometry(m_viewport.toRect());
}

bool PdfViewDesktop::load(const QUrl &file)
{
    if (!m_view || !isAllowed(file)) {
        qCWarning(lcPdfViewDesktop) << "file refused" << file.scheme();
        return false;
    }
    const QPdfDocument::Error error = m_document->load(file.toLocalFile());
    if (error != QPdfDocument::Error::None) {
        qCWarning(lcPdfViewDesktop) << "file not opened" << int(error);
        m_location.clear();
        return false;
    }
    m_location = file;
    return true;
}

int PdfViewDesktop::pageCount() const { return m_document->pageCount(); }

} // namespace platform
