#pragma once

#include "components/PageComponent.h"

#include <memory>

class PDFController;

// Stands for the Android native PDF overlay. show() opens the file at the
// given rectangle through a new bridge; remove() asks the plug-in to close.
// On the plug-in's close report the element dispatches "PDF_CLOSE" (not
// bubbling) and releases the bridge.
class PDFAndroidExtensionVisualElement : public PageComponent {
    Q_OBJECT
public:
    explicit PDFAndroidExtensionVisualElement(QGraphicsItem *parent = nullptr);
    ~PDFAndroidExtensionVisualElement() override;

    // Holds the text from the first "Qorvane/uploads" on, or the whole text.
    QString source() const { return m_source; }
    void setSource(const QString &source);

    int pdfX() const { return m_pdfX; }
    int pdfY() const { return m_pdfY; }
    int pdfWidth() const { return m_pdfWidth; }
    int pdfHeight() const { return m_pdfHeight; }
    void setPdfX(double v);
    void setPdfY(double v);
    void setPdfWidth(double v);
    void setPdfHeight(double v);
    int applicationDPI = 0;
    int deviceDPI = 0;

    void show();
    bool offersRemove() const override { return true; }
    void remove(bool animated = true) override;

    PDFController *bridge() const { return m_bridge.get(); }

private:
    void closed();
    void release();

    std::unique_ptr<PDFController> m_bridge;
    QString m_source;
    int m_pdfX = 0;
    int m_pdfY = 0;
    int m_pdfWidth = 0;
    int m_pdfHeight = 0;
};
