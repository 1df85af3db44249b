#pragma once

#include "components/PageComponent.h"

#include <QPointer>

class Resource;

// The slider of a "PAGE_SLI" item; the item's children are the slides.
class SliderContainer : public PageComponent {
    Q_OBJECT
public:
    explicit SliderContainer(QGraphicsItem *parent = nullptr) : PageComponent(parent)
    {
        setPlaceholder(QStringLiteral("SliderContainer"));
    }

    QPointer<Resource> resource;

    // Adds the other slides and starts the slider; nothing when it runs already.
    virtual void startSlider() {}
};
