#pragma once

#include "views/ViewNavigator.h"

// The login view.
class qorvaneSyncMobConfiguracion : public NavigatorView {
    Q_OBJECT
public:
    static inline const QString NAME = QStringLiteral("qorvaneSyncMobConfiguracion");
    explicit qorvaneSyncMobConfiguracion(QWidget *parent = nullptr);
    DestructionPolicy destructionPolicy() const override { return DestructionPolicy::Auto; }
};
