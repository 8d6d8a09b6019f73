// Placeholder bodies; the ship is filled in with the guns.
#include "ship/ship_controller.h"

#include <cmath>

void ShipController::Setup(GameManager& gm, PowerupUIController*) { gameManager = &gm; }
void ShipController::StartGame() {}
void ShipController::EnableExtraGuns() {}
void ShipController::DisableExtraGuns() {}
void ShipController::SetVisibility(bool isVisible) { gameObject().SetActive(isVisible); }
void ShipController::SetPosition() {}
void ShipController::ApplyPower(std::unique_ptr<Power> power) { powers.push_back(std::move(power)); }
void ShipController::Upgrade(UpgradeType) {}
double ShipController::UpgradeCost(uint16_t currentUpgradeLevel) {
    auto n = static_cast<uint16_t>(currentUpgradeLevel + 1);
    return static_cast<double>(130 * n) * (n * 1.61);
}
void ShipController::ChangeFireRate(int) {}
void ShipController::ChangeDamage(int) {}
platform::Vec3 ShipController::Position() const { return transform().localPosition; }
int32_t ShipController::CurrentFireRate() const {
    return bulletFireRate + static_cast<int32_t>(std::trunc(static_cast<float>(bulletFireRate) * fireRateModifier));
}
int32_t ShipController::CurrentDamage() const {
    return bulletDamage + static_cast<int32_t>(std::trunc(static_cast<float>(bulletDamage) * damageModifier));
}
void ShipController::RefreshAttributes() {}
void ShipController::RefreshFireRate() {}
void ShipController::DisableAllGuns() {}
void DoubleCannonShipController::StartGame() {}
void DoubleCannonShipController::EnableExtraGuns() {}
void DoubleCannonShipController::DisableExtraGuns() {}
void DoubleCannonShipController::RefreshAttributes() {}
