#pragma once

#include "com/Constants.h"
#include "com/Public.h"
#include "com/initializer/IStartMode.h"

// The login form as the start mode: users sign in with their own account.
class StartModeLogin : public IStartMode {
public:
    QString getName() const override { return Constants::STARTMODE_LOGIN; }
    void applyMode() override { Public::tipoAcceso = Constants::STARTMODE_LOGIN; }
};
