#pragma once

#include "views/ViewNavigator.h"

// The home view; stays alive under the catalog views.
class qorvanePlayerCatalogsHomeView : public NavigatorView {
    Q_OBJECT
public:
    static inline const QString NAME = QStringLiteral("qorvanePlayerCatalogsHomeView");
    explicit qorvanePlayerCatalogsHomeView(QWidget *parent = nullptr);
    DestructionPolicy destructionPolicy() const override { return DestructionPolicy::Never; }
};
