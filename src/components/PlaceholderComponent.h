#pragma once

#include "components/PageComponent.h"

// Stands for a component that has no class yet (the desktop video player, the
// desktop HTML control): the given kind and source, its bounds drawn.
class PlaceholderComponent : public PageComponent {
    Q_OBJECT
public:
    explicit PlaceholderComponent(const QString &kind, QGraphicsItem *parent = nullptr) : PageComponent(parent)
    {
        setPlaceholder(kind);
    }

    QString source;
};
