// The strip of icons of the powers waiting in the ship's queue, top slot first. It owns a fixed set of
// slots placed by the scene and only sets each slot's sprite and height and shows or hides it; what
// it shows is always recomputed from the queue, which belongs to the ship.
#pragma once

#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"
#include "powerups/power.h"

class GameManager;

// One slot of the strip: its placement (whose anchored position is set) and its image.
struct PowerupUIObjects {
    platform::RectTransform* transform = nullptr;
    platform::UIImage* image = nullptr;
};

class PowerupUIController : public platform::Component {
  public:
    // Authored settings.
    std::vector<platform::UIImage*> images;  // the slots, top first; each object carries a RectTransform
    GameManager* gameManager = nullptr;      // supplies the icons (GetPowerUpIcons)

    // Keeps a reference to the ship's queue (replacing any earlier one); the queue must outlive the strip.
    void Setup(const PowerQueue& powersRef) { powersQueued = &powersRef; }
    // The ship has put a power at the back of its queue; the strip rebuilds two frames later.
    void AddEnqueuedPowerUp(const Power& power);
    // The ship has taken a power off the front; the strip rebuilds at once.
    void DequeuePower(const Power& power);
    // Lays the strip out from the queue: one shown slot per queued power, front first, the rest hidden.
    void RebuildUI();

    // The slot records, in the order of images.
    const std::vector<PowerupUIObjects>& Slots() const { return powerIcons; }

  protected:
    void Awake() override;

  private:
    platform::Routine DelayedRebuildUI();

    float spaceBetweenImages = 30;  // vertical step between slots, in the strip's UI units
    std::vector<PowerupUIObjects> powerIcons;
    const PowerQueue* powersQueued = nullptr;
};
