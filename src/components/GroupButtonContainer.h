#pragma once

#include "components/PageComponent.h"

#include <QPointer>

// The container of a group button's opened content.
class GroupButtonContainer : public PageComponent {
    Q_OBJECT
public:
    static inline const QString GROUP_CONTAINER_CLICKED = QStringLiteral("groupContainerClicked");

    explicit GroupButtonContainer(QGraphicsItem *parent = nullptr) : PageComponent(parent) {}

    // the content component; for a "PAGE_GRO" item a GroupContainer
    QPointer<PageComponent> media;
};
