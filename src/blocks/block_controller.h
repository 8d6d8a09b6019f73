// A block: a sprite with its health written on it. Its row fits it to its share of the view's width
// and gives it a maximum health; a bullet that touches it while it is alive takes the ship's current
// damage off and scores the damage dealt. The colour says how tough the block is against the ship's
// strength and fades towards a pale yellow as it loses health. At zero it bursts (wave, optional
// particles, a screen ripple, a sound) and stays hidden until its row sets it up again.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "blocks/big_number.h"
#include "platform/effect_pool.h"
#include "platform/renderer.h"
#include "platform/scene.h"

class GameManager;
namespace platform {
class ScreenRipple;
}

class BlockController : public platform::Component {
  public:
    // Authored settings.
    platform::TextMesh* textMesh = nullptr;     // the health number, a child of the block
    platform::EffectTemplate explodeParticles;  // burst spawned at death (carries an ExplosionController)
    platform::EffectTemplate explodeWave;       // wave spawned at death (carries an ExplosionWaveController)

    // Full-health colours by toughness: gold, green, orange, red.
    static const std::array<platform::Color, 4>& BlockColors();

    // Places the block at index in the row parent, fits it to 1/CurrentNrBlocks of the view's width,
    // gives it health as maximum and current health, and activates it.
    void Setup(GameManager& gm, int32_t index, platform::Transform& parent, int64_t health);
    // Sets the maximum and current health and picks the full-health colour from the ship's base DPS.
    void SetMaxHealth(int64_t health);
    // Sets the current health: refits the number and fades the colour; zero or less kills the block.
    void SetHealth(double health);
    // Width of text in the number's font, in font units (characters the font lacks add nothing).
    float GetWidth(std::string_view text) const;

    // Read by tests.
    bool IsAlive() const { return isAlive; }
    double Health() const { return health.Value(); }
    double MaxHealth() const { return maxHealth; }
    int32_t CurrentIndex() const { return currentIndex; }
    platform::Color InitialColor() const { return initialColor; }
    platform::Color CurrentColor() const;

  protected:
    void Awake() override;
    void OnContactBegin(platform::GameObject& other) override;

  private:
    void SetColor(platform::Color col);
    void InverseScaleText();
    void Die();

    platform::Color deathColor{1.0f, 0.952f, 0.4f, 1.0f};
    platform::Color initialColor;
    platform::SpriteRenderer* cachedSprite = nullptr;  // its colour is the block's own material colour
    platform::Transform* cachedTransform = nullptr;
    float spriteWidth = 1;
    platform::Vec3 initialScale{1, 1, 1};
    platform::ScreenRipple* explosionRipple = nullptr;
    platform::EffectPool* effectPool = nullptr;
    GameManager* gameManager = nullptr;
    float blockScale = 1;
    double maxHealth = 0;
    BigNumber health{0};
    int32_t currentIndex = 0;
    bool isAlive = false;
};
