/*
 * Runs a game from ship selection to explosion. Awake measures the view; SetSelectedShip must come
 * before StartGame, which sets up the rows and starts the ship and a timed routine that later
 * changes the block count and widens the view. From then on Update advances the stage clock and
 * ticks each row with its spawner, and that clock and the ship's base values feed the health of
 * new rows. ShipExploded saves the score and opens the next screen but leaves clock and rows
 * running.
 */
#include "core/game_manager.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "blocks/blocks_maker.h"
#include "online/highscore_controller.h"
#include "persistence/data_manager.h"
#include "platform/authoring.h"
#include "platform/camera.h"
#include "platform/guid.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"
#include "powerups/power.h"
#include "powerups/powerup_maker.h"
#include "presentation/camera_shake.h"
#include "presentation/sound_controller.h"
#include "progression/end_game_controller.h"
#include "progression/score_controller.h"
#include "ship/ship_controller.h"

using platform::Vec3;

void GameManager::Awake() {
    cachedCamera = scene().MainCamera();
    if (!RequireLink(cachedCamera, "the scene's main camera (made before the hub)")) return;
    bool linked = RequireLink(scoreController, "scoreController");
    linked = linked && RequireLink(endGameController, "endGameController");
    if (!linked || !RequireLink(highscoreController, "highscoreController")) return;
    cameraShakeScript = cachedCamera->gameObject().GetComponent<CameraShake>();
    activeBlocks =
        platform::RequireAtLeast(*this, "activeBlocks", activeBlocks, 1, 4, "a row needs at least one block");
    screenSize = {platform::Screen::Width(), platform::Screen::Height()};
    CalculateWorldScreenSize();
}

void GameManager::Start() {
    if (Stopped()) return;
    TALMO::Data& data = TALMO::DataManager::StoredData();
    // An id is made only while the stored one is empty and is saved at once, so the scores posted
    // with it keep the same id in later runs.
    if (data.userId.empty()) {
        data.userId = platform::NewGuidText();
        TALMO::DataManager::Instance()->Save();
    }
}

void GameManager::StartGame() {
    if (Stopped()) return;
    // Checked before any row is touched, so a refused start leaves nothing half set up.
    if (!ship) {
        platform::Log::Error("The game cannot start: no ship is selected.");
        return;
    }
    assert(powerMakers.size() >= blockMaker.size() && "Every row needs its power-up spawner");
    for (size_t i = 0; i < blockMaker.size(); ++i) {
        blockMaker[i]->Setup(*this);
        powerMakers[i]->Setup(*this);
    }
    StartRoutine(NextStateTimer());
    ship->StartGame();
    gameStarted = true;
}

void GameManager::Update() {
    if (!gameStarted) return;
    // The clock moves before the rows tick, so a row set up in this tick takes its health from the
    // new time.
    timePassedSinceStageStart += platform::Time::DeltaTime();
    size_t rows = blockMaker.size();
    for (size_t i = 0; i < rows; ++i) {
        blockMaker[i]->SelfUpdate();
        powerMakers[i]->SelfUpdate();
    }
}

// After thirty seconds the block count changes at once, while the view's half-height grows by one
// unit per second: from 3 to 4 takes about a second. The ship is placed again at each step, but
// the world extents keep their old values until the end.
platform::Routine GameManager::NextStateTimer() {
    co_await platform::WaitSeconds{30};
    activeBlocks = kBlocksAfterOpening;
    while (cachedCamera->orthographicSize < cameraFieldSize) {
        cachedCamera->orthographicSize += platform::Time::DeltaTime();
        ship->SetPosition();
        co_await platform::NextFrame{};
    }
    // The last step can overshoot, say 3.99 + 0.02 = 4.01, so the exact size is set before the
    // extents are measured from it.
    cachedCamera->orthographicSize = cameraFieldSize;
    CalculateWorldScreenSize();
}

void GameManager::CalculateWorldScreenSize() {
    // The edges of the view at rest: a shake running now (the ship exploding during the widening)
    // must not shift where the rows and the ship are laid.
    platform::Transform& view = cachedCamera->transform();
    const Vec3 shakenPosition = view.localPosition;
    const float shakenRotation = view.localRotation;
    if (cameraShakeScript) {
        view.localPosition = cameraShakeScript->RestingPosition();
        view.localRotation = cameraShakeScript->RestingRotation();
    }
    Vec3 left = cachedCamera->ScreenToWorldPoint({0, 0, 0});
    Vec3 right = cachedCamera->ViewportToWorldPoint({1, 1, 0});
    // The shaken pose goes back before the listeners run, so measuring does not disturb a running
    // shake.
    view.localPosition = shakenPosition;
    view.localRotation = shakenRotation;
    worldScreenSize = ScreenWorldSize(left, right);
    if (OnScreenResize.HasListeners()) OnScreenResize.Invoke();
}

void GameManager::ShipExploded() {
    if (Stopped()) return;
    shipExplodedAt = timePassedSinceStageStart;
    if (soundCtrl) soundCtrl->PlayAt(SoundClipName::ShipExplode, ship->Position());
    scoreController->SaveScore();
    endGameController->Setup(scoreController->Score().Value());
    assert(cameraShakeScript && "The main camera needs a CameraShake component");
    cameraShakeScript->StartRoutine(cameraShakeScript->InternalShake(0.2f, 60, 0.4f));
    // Only one screen opens here: the name entry leads on to the end-of-game screen by itself.
    if (scoreController->NewBestAchieved())
        highscoreController->Show();
    else
        endGameController->Show();
}

void GameManager::AddScore(double scoreToAdd) {
    if (!Stopped()) scoreController->AddScore(scoreToAdd);
}

void GameManager::DoubleScore() {
    if (!Stopped()) scoreController->DoubleScoreSave();
}

void GameManager::PowerUpShip(std::unique_ptr<Power> power) {
    // The index is read before the power is moved away. A negative one becomes a huge size_t and
    // fails the range check, so that power goes uncounted but still reaches the ship.
    auto index = static_cast<size_t>(power->IconIndex());
    if (index < powersTaken.size()) ++powersTaken[index];
    ship->ApplyPower(std::move(power));
}

int GameManager::PowersTaken(int iconIndex) const {
    auto index = static_cast<size_t>(iconIndex);
    return iconIndex >= 0 && index < powersTaken.size() ? powersTaken[index] : 0;
}

void GameManager::Upgrade(UpgradeType upgradeType) { ship->Upgrade(upgradeType); }

double GameManager::PointsNeededForUpgrade(uint16_t currentUpgradeLevel) {
    return ShipController::UpgradeCost(currentUpgradeLevel);
}

void GameManager::SetSelectedShip(platform::GameObject& shipObject) {
    if (ship) ship->SetVisibility(false);
    ship = shipObject.GetComponent<ShipController>();
    assert(ship && "A ship object must carry a ShipController");
    ship->Setup(*this, powerupUI);
    ship->SetVisibility(true);
}

int32_t GameManager::GetCurrentShipBaseDPS() const {
    // Both levels run up to 65535, so the product can pass the 32-bit range; it stops at the top
    // rather than wrapping round into negative block health.
    const int64_t dps = int64_t{ship->CurrentBaseFireRate()} * ship->CurrentBaseDamage();
    return static_cast<int32_t>(std::clamp<int64_t>(dps, INT32_MIN, INT32_MAX));
}
int32_t GameManager::GetCurrentShipDamage() const { return ship->CurrentDamage(); }
int32_t GameManager::GetCurrentShipBaseDamage() const { return ship->CurrentBaseDamage(); }

BlockHealth GameManager::GetProgressiveBlockHealth() const {
    int64_t dps = GetCurrentShipBaseDPS();
    // The factor loses its fraction: a curve value of 2.9 counts as 2, so a base DPS of 6 and a
    // multiplier of 500 give 6 * 2 * 500 = 6000. A value between 0 and 1 becomes 0, and
    // BlockHealth stores that product as 1.
    auto factor = static_cast<int64_t>(std::trunc(difficultyCurve.Evaluate(timePassedSinceStageStart)));
    int64_t h = dps * factor * static_cast<int64_t>(progressiveBlockHealthMultiplier);
    return BlockHealth(h);
}
