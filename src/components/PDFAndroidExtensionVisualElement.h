#pragma once

#include "components/PageComponent.h"

// The Android native PDF overlay.
class PDFAndroidExtensionVisualElement : public PageComponent {
    Q_OBJECT
public:
    explicit PDFAndroidExtensionVisualElement(QGraphicsItem *parent = nullptr) : PageComponent(parent)
    {
        setPlaceholder(QStringLiteral("PDFAndroidExtensionVisualElement"));
    }

    QString source;
    int pdfX = 0;
    int pdfY = 0;
    int pdfWidth = 0;
    int pdfHeight = 0;
    int applicationDPI = 0;
    int deviceDPI = 0;

    bool offersRemove() const override { return true; }
};
