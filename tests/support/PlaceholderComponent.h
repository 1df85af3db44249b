#pragma once

#include "components/PageComponent.h"

// A page component that only shows its kind and draws its bounds, for tests
// that place a component the factory would otherwise build.
class PlaceholderComponent : public PageComponent {
    Q_OBJECT
public:
    explicit PlaceholderComponent(const QString &kind, QGraphicsItem *parent = nullptr) : PageComponent(parent)
    {
        setPlaceholder(kind);
    }
};
