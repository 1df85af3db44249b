#pragma once

#include <QString>

// How users come in: writes the access type (and its values) into Public.
class IStartMode {
public:
    virtual ~IStartMode() = default;
    virtual QString getName() const = 0;
    virtual void applyMode() = 0;
};
