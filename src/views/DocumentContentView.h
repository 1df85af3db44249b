#pragma once

#include "views/ViewNavigator.h"

#include <QPointer>
#include <QString>
#include <memory>

class PDFAndroidExtensionVisualElement;
class QToolButton;
class ViewerUrl;

namespace platform {
class PdfSurface;
}

// Shows the open catalog's PDF document over the whole view below the action
// bar, with an exit and a mail button in the bar. On Android the document
// opens in the native PDF overlay, on iOS in a native web view, on the
// desktop in a PDF view. Leaving pops back to the launching view for a
// document catalog, or to the catalog view for a full-screen document of a
// multimedia catalog.
class DocumentContentView : public NavigatorView {
    Q_OBJECT
public:
    static inline const QString NAME = QStringLiteral("DocumentContentView");
    static inline const QString MAIL_SUBJECT = QStringLiteral("QZM Content");
    static inline const QString MAIL_BODY = QStringLiteral("check the attachment");

    explicit DocumentContentView(QWidget *parent = nullptr);
    ~DocumentContentView() override;

    // The return to the launching view of a document catalog.
    void showHome();
    // The exit: the native overlay closes, the view and the bar fade out and
    // the view pops. A second request while leaving is ignored.
    void exit();
    void sendMail();

    bool notShare() const { return m_notShare; }
    bool shareViaMailEnabled() const { return m_shareViaMailEnabled; }
    double actionHeight() const { return m_actionHeight; }
    bool firstOpen() const { return m_firstOpen; }
    bool isLeaving() const { return m_leaving; }
    QWidget *targetGroup() const { return m_targetGroup; }
    // the desktop page view and its document; null without the PDF plugin
    QWidget *pdfView() const;
    platform::PdfSurface *pdfDocument() const { return m_pdf.get(); }
    ViewerUrl *viewerUrl() const { return m_viewerUrl.get(); }
    PDFAndroidExtensionVisualElement *androidOverlay() const { return m_androidPdf.get(); }
    QToolButton *botonSalir() const { return m_botonSalir; }
    QToolButton *botonMail() const { return m_botonMail; }
    // The document area in view coordinates; empty until the fade-in ended.
    QRect documentArea() const { return m_area; }

    bool backKeyPressed() override;
    QWidget *createNavigationContent(QWidget *parent) const override;
    QWidget *createActionContent(QWidget *parent) const override;

    // The fades' length in ms (tests lower it; 0 ends at once).
    int fadeDuration = 300;

signals:
    // the document is on the screen
    void documentShown();

protected:
    void activate() override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void preinitializeHandler();
    void setCatalogOrientation();
    void creationCompleteHandler();
    void fadeInEnd();
    void fadeOutEnd();
    void fade(bool in, std::function<void()> done);
    void closeAndroidOverlay();
    void placeDocument();

    bool m_notShare = false;
    bool m_shareViaMailEnabled = false;
    double m_actionHeight = 0;
    bool m_firstOpen = true;
    bool m_leaving = false;
    bool m_shown = false;
    QRect m_area;
    QWidget *m_targetGroup = nullptr;
    std::unique_ptr<platform::PdfSurface> m_pdf;
    std::unique_ptr<ViewerUrl> m_viewerUrl;
    std::unique_ptr<PDFAndroidExtensionVisualElement> m_androidPdf;
    mutable QPointer<QToolButton> m_botonSalir;
    mutable QPointer<QToolButton> m_botonMail;
};
