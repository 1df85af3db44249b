/*
 * Drives a native PDF view through a bridge object made anew for each showing. Source, rectangle
 * and DPI values must be set before show, which hands them to the bridge and opens it. remove only
 * asks for closing: the bridge stays until its close report reaches closed, which passes the event
 * on and then releases it. Destruction and a repeated show release the bridge without waiting for
 * that report.
 */
#include "components/PDFAndroidExtensionVisualElement.h"

#include "com/core/BubblingEvent.h"
#include "components/VideoAndroidExtensionVisualElement.h"
#include "components/events/PDFAndroidExtensionEvent.h"
#include "extensions/PDFController.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPDFAndroidElement, "components.PDFAndroidExtensionVisualElement")

PDFAndroidExtensionVisualElement::PDFAndroidExtensionVisualElement(QGraphicsItem *parent) : PageComponent(parent) {}

PDFAndroidExtensionVisualElement::~PDFAndroidExtensionVisualElement()
{
    if (m_bridge) {
        m_bridge->close();
        // If close reports at once, closed has already emptied m_bridge and this call returns
        // early.
        release();
    }
}

void PDFAndroidExtensionVisualElement::setSource(const QString &source)
{
    m_source = VideoAndroidExtensionVisualElement::cutSource(source);
}
void PDFAndroidExtensionVisualElement::setPdfX(double v) { m_pdfX = VideoAndroidExtensionVisualElement::cut(v); }
void PDFAndroidExtensionVisualElement::setPdfY(double v) { m_pdfY = VideoAndroidExtensionVisualElement::cut(v); }
void PDFAndroidExtensionVisualElement::setPdfWidth(double v)
{
    m_pdfWidth = VideoAndroidExtensionVisualElement::cut(v);
}
void PDFAndroidExtensionVisualElement::setPdfHeight(double v)
{
    m_pdfHeight = VideoAndroidExtensionVisualElement::cut(v);
}

void PDFAndroidExtensionVisualElement::show()
{
    if (m_bridge)
        release();
    QString error;
    m_bridge = PDFController::create(&error);
    if (!m_bridge) {
        // After a failure no bridge is held and no PDF_CLOSE follows; the log line is the only
        // trace.
        qCWarning(lcPDFAndroidElement).noquote() << error;
        return;
    }
    // Listening starts before open, so that an early close report is not missed.
    EventListeners::listen(m_bridge.get(), PDFAndroidExtensionEvent::PDF_CLOSE, this,
                           [this](BubblingEvent &) { closed(); });
    m_bridge->setPath(m_source);
    m_bridge->setSize(m_pdfX, m_pdfY, m_pdfWidth, m_pdfHeight, applicationDPI, deviceDPI);
    m_bridge->open();
}

void PDFAndroidExtensionVisualElement::remove(bool)
{
    if (m_bridge)
        m_bridge->close();
}

void PDFAndroidExtensionVisualElement::closed()
{
    PDFAndroidExtensionEvent event(PDFAndroidExtensionEvent::PDF_CLOSE);
    EventListeners::dispatch(this, event);
    release();
}

void PDFAndroidExtensionVisualElement::release()
{
    if (!m_bridge)
        return;
    // m_bridge is emptied first, so a call that comes back here during finalize returns early.
    std::unique_ptr<PDFController> bridge = std::move(m_bridge);
    EventListeners::unlisten(bridge.get(), PDFAndroidExtensionEvent::PDF_CLOSE, this);
    bridge->finalize();
    // The release may run inside the bridge's own dispatch, where deleting it at once would
    // destroy the sender.
    bridge.release()->deleteLater();
}
