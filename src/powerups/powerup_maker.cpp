/*
 * Scrolls a spawner and recycles it together with its one pickup; Setup has to run before
 * SelfUpdate, which relies on the game manager and pickup stored there.
 */
#include "powerups/powerup_maker.h"

#include <cassert>

#include "core/game_manager.h"
#include "platform/time.h"
#include "powerups/power_up.h"

void PowerupMaker::Awake() {
    cachedTransform = &transform();
    RequireLink(powerUpObject, "powerUpObject");
}

void PowerupMaker::Setup(GameManager& gm) {
    if (Stopped()) return;
    gameManager = &gm;
    Reposition();
    // A second set-up reuses the pickup rather than leaving a stray one behind.
    if (!powerUp) {
        platform::GameObject& instance = scene().Instantiate(powerUpObject, cachedTransform);
        powerUp = instance.GetComponent<PowerUp>();
        assert(powerUp && "The pickup template must carry a PowerUp");
    }
    powerUp->Setup(gm);
}

void PowerupMaker::SelfUpdate() {
    if (!Enabled()) return;
    cachedTransform->Translate({0, gameManager->ScrollSpeed() * platform::Time::DeltaTime(), 0});
    if (cachedTransform->localPosition.y < kResetHeight) RowReset();
}

void PowerupMaker::Reposition() {
    cachedTransform->localPosition = {gameManager->ScreenSizeInWorldCoords().LeftScreenMargin().x,
                                      cachedTransform->localPosition.y, 0};
}

void PowerupMaker::RowReset() {
    // Adding a fixed distance instead of assigning a height keeps the overshoot: a spawner caught
    // at -4.1 lands on 7.9, not on a rounded 8.
    cachedTransform->Translate({0, kResetDistance, 0});
    Reposition();
    powerUp->Setup(*gameManager);
}
