// The authored pieces of the power-ups and the heads-up display: the pickup and its wave, the
// spawners paired with the rows, the power strip, the score label and the new-best marker.
#pragma once

#include <vector>

#include "platform/effect_pool.h"
#include "platform/scene.h"
#include "platform/ui.h"

class GameManager;
class PowerupMaker;
class PowerupUIController;
class ScoreController;

// World size of a pickup and of each power icon (GameManager::powerUPIcons uses the same size).
inline constexpr float kPowerUpIconSize = 0.5f;

// The wave a taken pickup leaves behind: a ring that grows and fades while drifting with the rows.
// Each call makes a new pool identity; build it once per scene and share the copies.
platform::EffectTemplate PickupWaveTemplate();

// The pickup: tag "PowerUp", a sprite (replaced by its power's icon), a static sensor body that pairs
// with the ship only, and a PowerUp whose taking leaves pickupWave behind.
platform::Template PowerUpTemplate(const platform::EffectTemplate& pickupWave);

// One spawner per row height, at the top level, each offsetAbove its row (half the row spacing puts
// the pickups between rows), in row order; entry i belongs to row i. Their pickups are made by
// PowerupMaker::Setup when the game starts.
std::vector<PowerupMaker*> BuildPowerupSpawners(platform::Scene& scene, const std::vector<float>& rowHeights,
                                                float offsetAbove);

// The HUD's pieces, for the game manager's links (scoreController, powerupUI).
struct HudPieces {
    platform::GameObject* root = nullptr;  // a canvas-sized UI element everything else hangs from
    ScoreController* score = nullptr;
    platform::UIText* scoreLabel = nullptr;
    platform::GameObject* newBest = nullptr;  // "NEW BEST!", inactive until a new best
    PowerupUIController* powerStrip = nullptr;
};

// Builds the HUD: the score label at the top centre with the new-best marker below it, and a strip of
// `slots` power-up slots at the left edge below the score. The strip takes its icons from gm; the caller
// links gm.scoreController and gm.powerupUI to the returned pieces.
HudPieces BuildHud(platform::Scene& scene, GameManager& gm, int slots = 5);
