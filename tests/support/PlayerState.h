#pragma once

#include "support/TestSupport.h"

// Puts every piece of the player's global state back to its start: the
// public state, the configuration, the password store, the statistics queue,
// the component makers, the views the navigator knows by name, the updates
// checker and the updater; installs a recording fake of every platform layer
// but the stage (without one the main window makes its desktop stage) and
// makes web and PDF views fakes.
void resetPlayerState();

// resetPlayerState() over fresh temporary folders, for the lifetime of the
// object; the state is reset again when it goes. Every test starts from one
// and sets what it needs on top of it.
class PlayerState : public TempFolders {
public:
    PlayerState();
    ~PlayerState();
    PlayerState(const PlayerState &) = delete;
    PlayerState &operator=(const PlayerState &) = delete;
};
