#pragma once

#include "com/initializer/IStartMode.h"
#include "support/TestSupport.h"

#include <QString>
#include <memory>

// The login start mode, applied without its real side effects.
class StartModeLoginFake : public IStartMode {
public:
    QString getName() const override;
    void applyMode() override;
};

// What a started player needs around it: temporary folders and fakes of the
// device facts, the secret store and the stage, on a fresh public state.
class PlayerFakes {
public:
    void install();
    // Also stops the updates checker and resets the configuration.
    void remove();

    std::unique_ptr<TempFolders> folders;
};

// Built-in servers: "Local" at this port of 127.0.0.1, after an unreachable one.
void useLocalServerAt(quint16 port);
