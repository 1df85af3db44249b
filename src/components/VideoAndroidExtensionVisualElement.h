#pragma once

#include "components/PageComponent.h"

#include <QImage>
#include <QPointer>
#include <QString>

class Resource;
class Page;
class MultimediaGroup;
class PopupResource;

// The Android native video overlay.
// Its behaviour comes with the page painter; these are the fields it is given.
class VideoAndroidExtensionVisualElement : public PageComponent {
    Q_OBJECT
public:
    using PageComponent::PageComponent;

    QString source;
    int videoX = 0;
    int videoY = 0;
    int videoWidth = 0;
    int videoHeight = 0;
    int applicationDPI = 0;
    int deviceDPI = 0;
};
