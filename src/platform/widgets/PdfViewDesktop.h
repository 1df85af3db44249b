#pragma once

#include "platform/PdfView.h"

#include <QPdfView>
#include <QPointer>
#include <QWidget>

class QPdfDocument;

namespace platform {

// The desktop PDF view: a QtPdf view laid over the host window (the stage)
// at the viewport, above the window's other children, showing the pages one
// under the other, fitted to its width.
class PdfViewDesktop : public PdfView {
    Q_OBJECT
public:
    explicit PdfViewDesktop(QWidget *host);
    ~PdfViewDesktop() override;

    void attach() override;
    void detach() override;
    bool isAttached() const override { return m_attached; }
    void setViewport(const QRectF &viewport) override;
    QRectF viewport() const override { return m_viewport; }
    bool load(const QUrl &file) override;
    QUrl location() const override { return m_location; }
    int pageCount() const override;

    QPdfView *view() const { return m_view; }
    QPdfDocument *document() const { return m_document; }

private:
    QPointer<QWidget> m_host;
    QPointer<QPdfView> m_view;
    QPdfDocument *m_document;
    QRectF m_viewport;
    QUrl m_location;
    bool m_attached = false;
};

} // namespace platform
