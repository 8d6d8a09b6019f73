// A power-up pickup: carried by a spawner, shown on some of its passes with a random power, and taken
// by the ship on contact (the power goes to the ship's queue, the pickup vanishes in a wave).
#pragma once

#include <memory>
#include <vector>

#include "platform/effect_pool.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "powerups/power.h"

class GameManager;

class PowerUp : public platform::Component {
  public:
    // Authored setting: the wave shown when the pickup is taken; its instance carries an
    // ExplosionWaveController.
    platform::EffectTemplate pickupWave;

    // Draws the pickup anew: with a chance of 30 % it shows at a random x with a random power,
    // otherwise it hides. Called by its spawner.
    void Setup(GameManager& gm);

    // Whether a uniform draw in [0, 1] shows the pickup: strictly above 0.7, compared in double precision.
    static bool DrawShows(float draw) { return static_cast<double>(draw) > 0.7; }

    // The power this pickup carries; null while hidden by a draw, or once taken.
    const Power* CurrentPower() const { return currentPower.get(); }

  protected:
    void Awake() override;
    void OnContactBegin(platform::GameObject& other) override;

  private:
    void Reposition();
    // A fresh power of a random kind, each kind equally likely.
    static std::unique_ptr<Power> GetRandomPower();

    const std::vector<platform::Sprite>* icons = nullptr;  // the game manager's icons, by IconIndex
    GameManager* gameManager = nullptr;
    platform::Transform* cachedTransform = nullptr;
    platform::SpriteRenderer* cachedSprite = nullptr;
    std::unique_ptr<Power> currentPower;
    platform::EffectPool* effectPool = nullptr;  // found on the first take
};
