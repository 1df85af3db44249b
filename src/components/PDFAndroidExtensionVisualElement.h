#pragma once

#include "components/PageComponent.h"

#include <QImage>
#include <QPointer>
#include <QString>

class Resource;
class Page;
class MultimediaGroup;
class PopupResource;

// The Android native PDF overlay.
// Its behaviour comes with the page painter; these are the fields it is given.
class PDFAndroidExtensionVisualElement : public PageComponent {
    Q_OBJECT
public:
    using PageComponent::PageComponent;

    QString source;
    int pdfX = 0;
    int pdfY = 0;
    int pdfWidth = 0;
    int pdfHeight = 0;
    int applicationDPI = 0;
    int deviceDPI = 0;
};
