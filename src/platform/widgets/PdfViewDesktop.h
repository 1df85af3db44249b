#pragma once

#include "platform/PdfView.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace platform {

class PdfSurface;

// The desktop PDF view: the PDF plugin's page view laid over the host window
// (the stage) at the viewport, above the window's other children, showing
// the pages one under the other, fitted to its width. Without the plugin it
// opens nothing.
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

    // the page view; null without the plugin
    QWidget *view() const;
    // whether an opened document's pages can be drawn
    bool isReady() const;

private:
    QPointer<QWidget> m_host;
    std::unique_ptr<PdfSurface> m_surface;
    QRectF m_viewport;
    QUrl m_location;
    bool m_attached = false;
};

} // namespace platform
