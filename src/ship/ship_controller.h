// The player's ship: follows the pointer along the bottom, owns its guns and its power queue, takes
// its fire rate and damage from the upgrade levels, sells upgrades, and ends the game on contact.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/upgrade_type.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "powerups/power.h"

class GameManager;
class GunController;
class PowerupUIController;

class ShipController : public platform::Component {
public:
    // Authored settings.
    float movementSpeed = 1;              // most world units per second towards the target
    std::vector<GunController*> guns;     // entry 0 is the main gun; later entries are extra guns
    platform::SpriteRenderer* glowOutline = nullptr;  // shown while a power runs
    platform::Sprite shipSprite;          // the ship's picture
    platform::TextMesh* powerUpText = nullptr;        // the name of a power as it starts

    // Prepares the ship once; later calls are ignored.
    virtual void Setup(GameManager& gm, PowerupUIController* powerupUI);
    // Starts the main gun(s) and the ship's movement.
    virtual void StartGame();
    virtual void EnableExtraGuns();
    virtual void DisableExtraGuns();

    void SetVisibility(bool isVisible);
    // Recomputes the target height so the ship keeps its place in the view.
    void SetPosition();
    // Queues a power; the ship owns it from then on.
    void ApplyPower(std::unique_ptr<Power> power);
    // Buys one level of the given kind when the points reach the price.
    void Upgrade(UpgradeType upgradeType);
    // The price of the level above currentUpgradeLevel: (130 × n) × (n × 1.61) with n = level + 1.
    static double UpgradeCost(uint16_t currentUpgradeLevel);

    void ChangeFireRate(int rateModifier);
    void ChangeDamage(int rateModifier);

    platform::Vec3 Position() const;
    int32_t CurrentBaseFireRate() const { return bulletFireRate; }
    int32_t CurrentBaseDamage() const { return bulletDamage; }
    int32_t CurrentFireRate() const;
    int32_t CurrentDamage() const;
    const platform::Sprite& Sprite() const { return shipSprite; }
    const PowerQueue& Powers() const { return powers; }

protected:
    virtual void RefreshAttributes();
    void RefreshFireRate();
    void DisableAllGuns();
    void SetBulletFireRate(int32_t v) { bulletFireRate = v; }
    void SetBulletDamage(int32_t v) { bulletDamage = v; }

    int32_t bulletFireRate = 1;
    int32_t bulletDamage = 1;
    GameManager* gameManager = nullptr;
    PowerQueue powers;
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
