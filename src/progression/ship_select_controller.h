// The ship chooser: a row of ship slots with a selection marker and lock icons. Before the first frame
// it makes one instance of every ship, hands the stored choice to the game manager and marks its slot;
// a press on an unlocked slot chooses that ship and remembers it, a press on a locked one shows for a
// few seconds how to unlock it.
#pragma once

#include <string_view>
#include <vector>

#include "platform/scene.h"

class GameManager;
namespace platform {
class RectTransform;
class UIText;
}  // namespace platform

class ShipSelectController : public platform::Component {
  public:
    // How many ships there are; every array below holds at least this many entries.
    static constexpr int kShipCount = 3;

    // Authored settings.
    platform::RectTransform* selection = nullptr;          // the marker, moved onto the chosen slot
    std::vector<platform::RectTransform*> shipsUIElement;  // slot i shows ship i (a UIImage on it)
    std::vector<platform::GameObject*> locks;              // lock icon i, shown while ship i is locked
    GameManager* gameManager = nullptr;                    // receives the chosen ship
    std::vector<platform::Template> ships;                 // template i makes ship i
    platform::UIText* shipBlockedText = nullptr;           // why a pressed ship is locked; fades out

    static constexpr std::string_view doubleCannonShipBlockReason = "Unlock this ship at 100k high score";
    static constexpr std::string_view rateUsUnblockShipReason = "Rate us to unlock this ship";
    // Alpha the lock text loses per second: from opaque it is gone in 4 seconds.
    static constexpr float kFadePerSecond = 0.25f;

    // Bound to the slot buttons with the slot's ship index. An unlocked ship other than the stored
    // choice becomes the game's ship and is saved as the choice; a locked one shows its reason.
    void SelectShip(int index);

    // The ship instances, made before the first frame (empty until then).
    const std::vector<platform::GameObject*>& SpawnedShips() const { return spawnedShips; }

  protected:
    void Start() override;
    void Update() override;

  private:
    void MoveSelection(int index);

    std::vector<platform::GameObject*> spawnedShips;
};
