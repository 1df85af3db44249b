#pragma once

#include "views/ViewNavigator.h"

// The auto-login view.
class QzmAutologinConfigView : public NavigatorView {
    Q_OBJECT
public:
    static inline const QString NAME = QStringLiteral("QzmAutologinConfigView");
    explicit QzmAutologinConfigView(QWidget *parent = nullptr);
    DestructionPolicy destructionPolicy() const override { return DestructionPolicy::Auto; }
};
