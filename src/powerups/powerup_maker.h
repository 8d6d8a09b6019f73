// The power-up spawner paired with a block row. It scrolls down with the rows and carries one pickup;
// each time it drops below the reset height it jumps up by a fixed distance and draws its pickup anew.
#pragma once

#include "platform/scene.h"

class GameManager;
class PowerUp;

class PowerupMaker : public platform::Component {
  public:
    // Local height below which the spawner resets, and how far a reset moves it up.
    static constexpr float kResetHeight = -4;
    static constexpr float kResetDistance = 12;

    // Authored setting: the pickup template; its instance carries a PowerUp.
    platform::Template powerUpObject;

    // Called once per game by GameManager::StartGame: stands the spawner at the view's left edge,
    // makes its pickup (as a child, keeping the template's local placement) and draws it.
    void Setup(GameManager& gm);
    // Called every frame of a started game by the game manager: scrolls, and resets below kResetHeight.
    void SelfUpdate();

    // The spawner's pickup; null before Setup.
    PowerUp* Pickup() const { return powerUp; }

  protected:
    void Awake() override;

  private:
    void Reposition();
    void RowReset();

    GameManager* gameManager = nullptr;
    platform::Transform* cachedTransform = nullptr;
    PowerUp* powerUp = nullptr;
};
