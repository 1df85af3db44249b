#pragma once

#include "components/PageComponent.h"

// The Android native video overlay.
class VideoAndroidExtensionVisualElement : public PageComponent {
    Q_OBJECT
public:
    explicit VideoAndroidExtensionVisualElement(QGraphicsItem *parent = nullptr) : PageComponent(parent)
    {
        setPlaceholder(QStringLiteral("VideoAndroidExtensionVisualElement"));
    }

    QString source;
    int videoX = 0;
    int videoY = 0;
    int videoWidth = 0;
    int videoHeight = 0;
    int applicationDPI = 0;
    int deviceDPI = 0;

    bool offersRemove() const override { return true; }
};
