// The strip of icons of the powers waiting in the ship's queue. (Placeholder: filled in with the strip.)
#pragma once

#include "platform/scene.h"
#include "powerups/power.h"

class PowerupUIController : public platform::Component {
public:
    // Keeps a reference to the ship's queue (replacing any earlier one).
    void Setup(const PowerQueue& powersRef) { powersQueued = &powersRef; }
    // The ship has put a power at the back of its queue; the strip rebuilds two frames later.
    void AddEnqueuedPowerUp(const Power& power);
    // The ship has taken a power off the front; the strip rebuilds at once.
    void DequeuePower(const Power& power);

private:
    const PowerQueue* powersQueued = nullptr;
};
