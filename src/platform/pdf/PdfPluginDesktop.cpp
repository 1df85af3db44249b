/*
 * Implements the PDF surface with QtPdf: each surface owns a document and shows it in a hidden
 * view placed under the host widget. The view belongs to the host as a Qt child, so either side
 * may go first, and the surface follows it through a guarded pointer.
 */
#include "platform/widgets/PdfPlugin.h"

#include <QPdfDocument>
#include <QPdfPageRenderer>
#include <QPdfView>
#include <QPointer>

namespace platform {

namespace {

// A QtPdf view that takes its page renderer's thread with it: QtPdf 6.4
// stops that thread when the view goes but never deletes it.
class PdfPageView : public QPdfView {
public:
    explicit PdfPageView(QWidget *parent) : QPdfView(parent) {}
    // This body runs before the base destructors, while the renderer is still a child that can be
    // found.
    ~PdfPageView() override
    {
        // leaving the threaded mode stops and deletes the renderer's thread
        for (QPdfPageRenderer *renderer : findChildren<QPdfPageRenderer *>(Qt::FindDirectChildrenOnly))
            renderer->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
    }
};

class Surface : public PdfSurface {
public:
    explicit Surface(QWidget *host) : m_document(std::make_unique<QPdfDocument>())
    {
        m_view = new PdfPageView(host);
        m_view->setObjectName(QStringLiteral("pdfView"));
        m_view->setPageMode(QPdfView::PageMode::MultiPage);
        m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        m_view->setDocument(m_document.get());
        m_view->hide();
    }

    ~Surface() override
    {
        if (m_view) {
            m_view->hide();
            // deleteLater() lets the view live on until the event loop deletes it, but the
            // document dies with this surface. The view must let go of it first.
            m_view->setDocument(nullptr);
            m_view->deleteLater();
        }
    }

    QWidget *widget() const override { return m_view; }
    bool load(const QString &file) override { return m_document->load(file) == QPdfDocument::Error::None; }
    bool isReady() const override { return m_document->status() == QPdfDocument::Status::Ready; }
    int pageCount() const override { return m_document->pageCount(); }

private:
    std::unique_ptr<QPdfDocument> m_document;
    // Becomes null when the host deletes its children, which widget() then reports and the
    // destructor checks.
    QPointer<QPdfView> m_view;
};

} // namespace

class PdfPluginDesktop : public QObject, public PdfPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QZM_PDF_PLUGIN_IID)
    Q_INTERFACES(platform::PdfPlugin)

public:
    std::unique_ptr<PdfSurface> createSurface(QWidget *host) override { return std::make_unique<Surface>(host); }
};

} // namespace platform

#include "PdfPluginDesktop.moc"
