// The player's ship: follows the pointer along the bottom, owns its guns and its power queue, takes
// its fire rate and damage from the upgrade levels, sells upgrades, and ends the game on contact.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/upgrade_type.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "powerups/power.h"

class GameManager;
class GunController;
class PowerupUIController;
namespace platform {
class Camera;
}

class ShipController : public platform::Component {
  public:
    // Authored settings.
    float movementSpeed = 1;                          // most world units per second towards the target
    std::vector<GunController*> guns;                 // entry 0 is the main gun; later entries are extra guns
    platform::SpriteRenderer* glowOutline = nullptr;  // its object is shown while a power runs (optional)
    platform::Sprite shipSprite;                      // the ship's picture, put on its own SpriteRenderer
    platform::TextMesh* powerUpText = nullptr;        // the name of a power as it starts (optional)

    // Prepares the ship once (attributes, guns stopped, screen-size listener); later calls are
    // ignored. powerupUI may be null (no strip).
    virtual void Setup(GameManager& gm, PowerupUIController* powerupUI);
    // Starts the main gun(s) and the ship's movement.
    virtual void StartGame();
    // Fires the extra guns (a multi-shot power).
    virtual void EnableExtraGuns();
    // Stops the extra guns; their bullets in flight fly on.
    virtual void DisableExtraGuns();

    // Shows or hides the ship's object; a hidden ship keeps its setup.
    void SetVisibility(bool isVisible);
    // Recomputes the target height so the ship keeps its place in the view.
    void SetPosition();
    // Queues a power; the ship owns it from then on.
    void ApplyPower(std::unique_ptr<Power> power);
    // Buys one level of the given kind when the points reach the price, and saves at once.
    void Upgrade(UpgradeType upgradeType);
    // The price of the level above currentUpgradeLevel: (130 × n) × (n × 1.61) with n = level + 1.
    static double UpgradeCost(uint16_t currentUpgradeLevel);

    // A power's percentage of the base fire rate / damage; negative clears the modifier.
    void ChangeFireRate(int rateModifier);
    void ChangeDamage(int rateModifier);

    // The ship's local position.
    platform::Vec3 Position() const;
    // Shots per second of each firing gun and damage of one bullet, from the upgrade levels alone.
    int32_t CurrentBaseFireRate() const { return bulletFireRate; }
    int32_t CurrentBaseDamage() const { return bulletDamage; }
    // Shots per second of each firing gun, with the running power.
    int32_t CurrentFireRate() const;
    // The damage of one bullet, with the running power.
    int32_t CurrentDamage() const;
    // The ship's picture, for the ship chooser.
    const platform::Sprite& Sprite() const { return shipSprite; }
    // The powers waiting to run, front first; the running one is no longer in it.
    const PowerQueue& Powers() const { return powers; }
    // Fractions of the base fire rate and damage added by the running power (0 when none).
    float FireRateModifier() const { return fireRateModifier; }
    float DamageModifier() const { return damageModifier; }
    // Where the ship is heading (local position).
    platform::Vec3 TargetPosition() const { return newPosition; }

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnContactBegin(platform::GameObject& other) override;

    virtual void RefreshAttributes();
    void RefreshFireRate();
    void DisableAllGuns();
    // Bullets live just long enough to fly from gun 0's height to the top of the view.
    void SetCannonRange();
    void OnScreenSizeChanged();
    // Turns the guns first..last on or off (nothing when the ship has fewer than first + 1 guns).
    void EnableGunsFrom(size_t first);
    void StopGunsFrom(size_t first);

    void SetCurrentBaseFireRate(int32_t v) { bulletFireRate = v; }
    void SetCurrentBaseDamage(int32_t v) { bulletDamage = v; }

  private:
    // Runs the queued powers one after another, for the ship's whole life.
    platform::Routine ProcessPowerUps();
    // Pops the power's name up on the ship, growing from half to full size over one second.
    platform::Routine DisplayPowerUpText(std::string text);
    // Shows or hides the glow outline's object (a ship without one shows nothing).
    void ShowOutline(bool visible);

    int32_t bulletFireRate = 1;
    int32_t bulletDamage = 1;
    PowerupUIController* powerUpUI = nullptr;
    platform::Transform* cachedTransform = nullptr;
    platform::Camera* cachedCamera = nullptr;
    platform::Vec3 newPosition;
    platform::Vec2 screenPosition;
    GameManager* gameManager = nullptr;
    PowerQueue powers;
    bool wasInitialized = false;
    float fireRateModifier = 0;
    float damageModifier = 0;
};

// A ship whose first two guns are both main guns and whose base damage is half the damage level.
class DoubleCannonShipController : public ShipController {
  public:
    void StartGame() override;
    void EnableExtraGuns() override;
    void DisableExtraGuns() override;

  protected:
    void RefreshAttributes() override;
};
