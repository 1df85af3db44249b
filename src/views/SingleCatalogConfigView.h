#pragma once

#include "views/ViewNavigator.h"

// The single-catalog view; stays alive under the catalog it opens.
class SingleCatalogConfigView : public NavigatorView {
    Q_OBJECT
public:
    static inline const QString NAME = QStringLiteral("SingleCatalogConfigView");
    explicit SingleCatalogConfigView(QWidget *parent = nullptr);
    DestructionPolicy destructionPolicy() const override { return DestructionPolicy::Never; }
};
