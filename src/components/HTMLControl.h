#pragma once

#include "components/PageComponent.h"

#include <QUrl>
#include <memory>

namespace platform {
class PdfView;
class WebView;
} // namespace platform

// The desktop control of a web page or a PDF file. It draws nothing itself:
// while it stands in a shown scene it lays a native overlay (a web view for a
// page, a PDF view for a file) over the window at its own rectangle mapped to
// window coordinates, and moves it when the control or its parents move or
// resize. Without a size of its own it covers its parent component. The
// overlay is released when the control leaves its scene, is removed or dies.
class HTMLControl : public PageComponent {
    Q_OBJECT
public:
    enum class Content { WebPage, PdfFile };

    explicit HTMLControl(Content content, QGraphicsItem *parent = nullptr);
    ~HTMLControl() override;

    Content content() const { return m_content; }
    // The address of the page or the file URL of the PDF; set by the creator.
    QString location;

    // Lays the overlay at the control's rectangle and loads the location; with
    // an overlay shown already it only places it. False, and no overlay, for
    // a location the web-view rule refuses or a file that does not open.
    bool show();
    bool isShowing() const { return m_webView || m_pdfView; }

    // Places the overlay again.
    bool offersRefresh() const override { return true; }
    void refresh() override;
    // Takes the overlay off the window and releases it; nothing without one.
    bool offersRemove() const override { return true; }
    void remove(bool animated = true) override;

    // The rectangle the overlay covers, in window coordinates.
    QRectF stageRect() const;

    platform::WebView *webView() const { return m_webView.get(); }
    platform::PdfView *pdfView() const { return m_pdfView.get(); }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void sizeChanged() override;
    void removedFromParent() override;

private:
    void place();
    void showWhenShown();
    bool inShownScene() const;

    Content m_content;
    std::unique_ptr<platform::WebView> m_webView;
    std::unique_ptr<platform::PdfView> m_pdfView;
    int m_showTicket = 0;
    bool m_hidden = false;
};
