/*
 * Moves a ship towards the held pointer, drives its guns and runs its queue of powers. Setup must
 * come before play: it links the game manager, feeds in the stored upgrade levels and silences the
 * guns, some of which StartGame then starts. Fire rate and damage are each a base plus a share of
 * it set through a modifier; a changed rate has to be pushed to the guns, while damage is computed
 * on request. ProcessPowerUps runs queued powers one after another. The double-cannon ship
 * overrides which guns count as extra and how damage grows with its level.
 */
#include "ship/ship_controller.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "core/game_manager.h"
#include "persistence/data_manager.h"
#include "platform/authoring.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"
#include "powerups/powerup_ui_controller.h"
#include "ship/gun_controller.h"

using platform::Vec3;

namespace {
// truncate(float(base) × modifier), the product in 32-bit float.
int32_t TruncatedShare(int32_t base, float modifier) {
    // Rounds towards zero: 7 with a modifier of 0.25 gives 1 (from 1.75), and a small base can
    // give 0.
    return static_cast<int32_t>(std::trunc(static_cast<float>(base) * modifier));
}
}  // namespace

// ---------------------------------------------------------------- hooks

void ShipController::Awake() {
    cachedTransform = &transform();
    cachedCamera = scene().MainCamera();
    assert(cachedCamera && "The scene needs its camera before a ship is made");
    // Starting the target at the ship's own place keeps it still until the first press.
    newPosition = cachedTransform->localPosition;
    movementSpeed = platform::RequireAtLeast(*this, "movementSpeed", movementSpeed, 0.0f, 1.0f,
                                             "a speed cannot be negative");
    if (auto* picture = gameObject().GetComponent<platform::SpriteRenderer>()) picture->sprite = shipSprite;
}

void ShipController::Start() { StartRoutine(ProcessPowerUps()); }

void ShipController::Update() {
    if (!gameManager) return;  // not set up: no screen edges to follow the pointer within
    // On release the last target stays, so the ship keeps gliding until it gets there.
    if (platform::Input::PrimaryHeld()) {
        platform::Vec2 pointer = platform::Input::PrimaryPosition();
        Vec3 world = cachedCamera->ScreenToWorldPoint({pointer.x, pointer.y, 0});
        ScreenWorldSize edges = gameManager->ScreenSizeInWorldCoords();
        float x = world.x;
        if (x < edges.LeftScreenMargin().x) x = edges.LeftScreenMargin().x;
        if (x > edges.RightScreenMargin().x) x = edges.RightScreenMargin().x;
        newPosition.x = x;
    }
    cachedTransform->localPosition = platform::MoveTowards(cachedTransform->localPosition, newPosition,
                                                           movementSpeed * platform::Time::DeltaTime());
}

void ShipController::OnContactBegin(platform::GameObject& other) {
    if (other.CompareTag("PowerUp")) return;
    // A ship that was never set up is not in a game (a chooser's spare ship): nothing to end.
    if (!wasInitialized) return;
    gameObject().SetActive(false);
    gameManager->ShipExploded();
    // The bullets live at the scene root and do not vanish with the ship's object, so the pools
    // take them back here.
    DisableAllGuns();
}

// ---------------------------------------------------------------- set-up and game start

void ShipController::Setup(GameManager& gm, PowerupUIController* powerupUI) {
    // A second call would subscribe to OnScreenResize again, so it is ignored, even with other
    // arguments.
    if (wasInitialized) return;
    gameManager = &gm;
    powerUpUI = powerupUI;
    if (powerUpUI) powerUpUI->Setup(powers);
    RefreshAttributes();
    DisableAllGuns();
    // The viewport position is recorded before subscribing because SetPosition reads it on each
    // resize.
    Vec3 viewport = cachedCamera->WorldToViewportPoint(cachedTransform->localPosition);
    screenPosition = {viewport.x, viewport.y};
    gameManager->OnScreenResize.Subscribe(*this, [this] { OnScreenSizeChanged(); });
    for (GunController* gun : guns) gun->Setup(gm);
    wasInitialized = true;
}

void ShipController::SetVisibility(bool isVisible) { gameObject().SetActive(isVisible); }

// A ship authored with fewer main guns than its kind has starts the ones it has.
void ShipController::StartGame() {
    // Guns after the first are left to EnableExtraGuns. The count here and the index given there
    // must agree: 1 for this ship, 2 for the double cannon.
    for (size_t i = 0; i < guns.size() && i < 1; ++i) guns[i]->Play();
    SetEnabled(true);
}

void DoubleCannonShipController::StartGame() {
    for (size_t i = 0; i < guns.size() && i < 2; ++i) guns[i]->Play();
    SetEnabled(true);
}

// ---------------------------------------------------------------- position and range

void ShipController::SetPosition() {
    // Keeps the ship at the same fraction of the screen height after a resize. Just the target
    // changes here; Update then glides the ship to it.
    newPosition.y = cachedCamera->ViewportToWorldPoint({screenPosition.x, screenPosition.y, 0}).y;
}

void ShipController::SetCannonRange() {
    if (guns.empty()) return;
    // Range becomes flight time: 10 units at speed 5 give 2 s. The distance is measured from the
    // first gun and shared, while each gun divides it by its own bullet speed.
    float distance =
        gameManager->ScreenSizeInWorldCoords().RightScreenMargin().y - guns[0]->transform().Position().y;
    for (GunController* gun : guns) gun->SetStartLifetime(distance / gun->StartSpeed());
}

void ShipController::OnScreenSizeChanged() {
    SetPosition();
    SetCannonRange();
}

platform::Vec3 ShipController::Position() const { return transform().localPosition; }

// ---------------------------------------------------------------- attributes

void ShipController::RefreshAttributes() {
    const TALMO::Data& data = TALMO::DataManager::StoredData();
    SetCurrentBaseFireRate(data.SpeedUpgradeLevel);
    SetCurrentBaseDamage(data.PowerUpgradeLevel);
    // Comes last, so the guns get a rate computed from the new base.
    RefreshFireRate();
}

// Level 5 gives a base damage of 2; level 1 shifts to 0 and is raised to 1.
void DoubleCannonShipController::RefreshAttributes() {
    const TALMO::Data& data = TALMO::DataManager::StoredData();
    SetCurrentBaseFireRate(data.SpeedUpgradeLevel);
    // Half the level, but never 0: a ship with no damage could never break a block.
    SetCurrentBaseDamage(std::max(1, data.PowerUpgradeLevel >> 1));
    RefreshFireRate();
}

void ShipController::RefreshFireRate() {
    auto rate = static_cast<float>(CurrentFireRate());
    for (GunController* gun : guns) gun->SetRateOverTime(rate);
}

// With a base of 10 and a modifier of 0.25 the share is 2, so the result is 12.
int32_t ShipController::CurrentFireRate() const {
    return bulletFireRate + TruncatedShare(bulletFireRate, fireRateModifier);
}

int32_t ShipController::CurrentDamage() const {
    return bulletDamage + TruncatedShare(bulletDamage, damageModifier);
}

void ShipController::ChangeFireRate(int rateModifier) {
    // A negative value clears the boost. A base of 3 with 25 percent has a share of 0, so the
    // modifier becomes 1 and the rate 6; a rateModifier of 0 takes the same path and doubles the
    // rate as well.
    if (rateModifier < 0) {
        fireRateModifier = 0;
    } else {
        fireRateModifier = static_cast<float>(rateModifier) / 100.0f;
        // Less than one whole extra shot per second: the power doubles the rate instead.
        if (TruncatedShare(bulletFireRate, fireRateModifier) == 0) fireRateModifier = 1;
    }
    RefreshFireRate();
}

void ShipController::ChangeDamage(int rateModifier) {
    if (rateModifier < 0) {
        damageModifier = 0;
    } else {
        damageModifier = static_cast<float>(rateModifier) / 100.0f;
        // The same floor as for the fire rate: a base of 1 with 50 percent has a share of 0, so
        // damage doubles to 2.
        if (TruncatedShare(bulletDamage, damageModifier) == 0) damageModifier = 1;
    }
    // Damage is read at each hit: nothing to refresh.
}

// ---------------------------------------------------------------- guns

void ShipController::EnableGunsFrom(size_t first) {
    if (guns.size() < first + 1) return;
    for (size_t i = first; i < guns.size(); ++i) guns[i]->Play();
}

void ShipController::StopGunsFrom(size_t first) {
    if (guns.size() < first + 1) return;
    // Bullets in flight are left to finish, unlike in DisableAllGuns.
    for (size_t i = first; i < guns.size(); ++i) guns[i]->Stop(false);
}

void ShipController::EnableExtraGuns() { EnableGunsFrom(1); }
void ShipController::DisableExtraGuns() { StopGunsFrom(1); }
void DoubleCannonShipController::EnableExtraGuns() { EnableGunsFrom(2); }
void DoubleCannonShipController::DisableExtraGuns() { StopGunsFrom(2); }

void ShipController::DisableAllGuns() {
    for (GunController* gun : guns) gun->Stop(true);
}

// ---------------------------------------------------------------- upgrades

double ShipController::UpgradeCost(uint16_t currentUpgradeLevel) {
    // The price grows with the square of the next level: from level 0 it is 130 * 1.61 = 209.3,
    // from level 1 it is 260 * 3.22 = 837.2.
    auto n = static_cast<uint16_t>(currentUpgradeLevel + 1);
    return static_cast<double>(130 * n) * (n * 1.61);
}

void ShipController::Upgrade(UpgradeType upgradeType) {
    TALMO::Data& data = TALMO::DataManager::StoredData();
    // Stays null for an unknown type, which skips the purchase but still refreshes the attributes.
    uint16_t* level = nullptr;
    switch (upgradeType) {
        case UpgradeType::FIRERATE:
            level = &data.SpeedUpgradeLevel;
            break;
        case UpgradeType::DAMAGE:
            level = &data.PowerUpgradeLevel;
            break;
        default:
            platform::Log::Warning("You need to supply an upgrade type!");
            break;
    }
    if (level) {
        double cost = UpgradeCost(*level);
        // Points equal to the price are enough. A refusal leaves before the refresh, as nothing
        // has changed.
        if (data.UpgradePoints < cost) return;
        // The top level has no next one: its price wraps to 0 and the level would wrap back to 0.
        // Nothing is bought there, but the attributes are refreshed as after any other attempt.
        if (*level != UINT16_MAX) {
            data.UpgradePoints -= cost;
            *level = static_cast<uint16_t>(*level + 1);
            // Runs after both the deduction and the level step, so one save covers the whole
            // purchase.
            TALMO::DataManager::Instance()->Save();
        }
    }
    RefreshAttributes();
}

// ---------------------------------------------------------------- powers

void ShipController::ApplyPower(std::unique_ptr<Power> power) {
    powers.push_back(std::move(power));
    // The UI gets a reference to the power itself. Moving the unique_ptr into current later leaves
    // the object in place, so the reference stays valid until current is reset.
    if (powerUpUI) powerUpUI->AddEnqueuedPowerUp(*powers.back());
}

platform::Routine ShipController::ProcessPowerUps() {
    // The running power; dropped with the routine's frame if the ship goes away while it runs.
    std::unique_ptr<Power> current;
    for (;;) {
        if (!current) {
            if (!powers.empty()) {
                current = std::move(powers.front());
                powers.pop_front();
                // Apply here is paired with Remove below. Powers queued meanwhile wait, so their
                // effects do not overlap.
                current->Apply(*this);
                ShowOutline(true);
                StartRoutine(DisplayPowerUpText(current->Text()));
                if (powerUpUI) powerUpUI->DequeuePower(*current);
            } else {
                co_await platform::NextFrame{};  // an idle routine looks every second frame
            }
        } else if (current->Expired()) {
            // Remove works on the power, so it must run before the reset frees it. The next queued
            // power is applied one frame later.
            current->Remove(*this);
            current.reset();
            ShowOutline(false);
        } else {
            // In the blink below, a Duration of 1.3 leaves 0.1 and shows the outline, while 1.5
            // leaves 0.3 and hides it.
            current->Update();
            // The last two seconds blink with a period of 0.4 s.
            if (current->Duration() < 2) ShowOutline(std::fmod(current->Duration(), 0.4f) < 0.2f);
        }
        co_await platform::NextFrame{};
    }
}

void ShipController::ShowOutline(bool visible) {
    if (glowOutline) glowOutline->gameObject().SetActive(visible);
}

// The text is taken by value because the routine's frame outlives the call; a reference could
// dangle after the first wait.
platform::Routine ShipController::DisplayPowerUpText(std::string text) {
    if (!powerUpText) co_return;
    const float displayTime = 1;
    float elapsedTime = 0;
    powerUpText->text = std::move(text);
    powerUpText->gameObject().SetActive(true);
    while (elapsedTime < displayTime) {
        // The text grows from half size: 0.5 at the start, 0.75 after half a second, close to 1 at
        // the end.
        float s = 1 + (elapsedTime - displayTime) * 0.5f;
        powerUpText->transform().localScale = {s, s, s};
        elapsedTime += platform::Time::DeltaTime();
        co_await platform::NextFrame{};
    }
    powerUpText->gameObject().SetActive(false);
    powerUpText->text.clear();
    // The loop stops just short of or at full size, so the scale is put back to exactly 1.
    powerUpText->transform().localScale = {1, 1, 1};
}
