#pragma once

#include "com/initializer/IStartMode.h"
#include "support/PlayerState.h"

#include <QString>
#include <memory>

// The login start mode, applied without its real side effects.
class StartModeLoginFake : public IStartMode {
public:
    QString getName() const override;
    void applyMode() override;
};

// What a started player needs around it: the global state at its start and
// a stage fake.
class PlayerFakes {
public:
    void install();
    void remove();

    std::unique_ptr<PlayerState> folders;
};

// Built-in servers: "Local" at this port of 127.0.0.1, after an unreachable one.
void useLocalServerAt(quint16 port);
