#include "game_bot.h"

#include <cmath>
#include <limits>

#include "blocks/block_controller.h"
#include "blocks/blocks_maker.h"
#include "core/game_manager.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "ship/ship_controller.h"

using platform::Vec3;

void GameBot::Steer(platform::Scene& scene) {
    if (loadSeen != scene.LoadCount()) {
        loadSeen = scene.LoadCount();
        gameManager = scene.FindObjectOfType<GameManager>();
    }
    const platform::Camera* camera = scene.MainCamera();
    ShipController* ship = gameManager ? gameManager->Ship() : nullptr;
    if (!camera || !ship) return;
    Vec3 shipAt = ship->transform().Position();
    if (!gameManager->GameStarted()) {
        // A press on the play surface starts the game.
        Vec3 press = camera->WorldToScreenPoint(shipAt);
        platform::Input::SetPrimary(!platform::Input::PrimaryHeld(), {press.x, press.y});
        return;
    }

    // The threat is the lowest row whose blocks have not yet passed the ship.
    const BlocksMaker* threat = nullptr;
    float threatY = std::numeric_limits<float>::max();
    for (const BlocksMaker* row : gameManager->blockMaker) {
        float y = row->transform().Position().y;
        if (y > shipAt.y - 0.7f && y < threatY) {
            threat = row;
            threatY = y;
        }
    }
    float targetX = shipAt.x;
    if (threat) {
        // Prefer a gap; otherwise the weakest block, the nearer one on a tie.
        double best = std::numeric_limits<double>::max();
        for (const BlockController* block : threat->Blocks()) {
            if (!block->gameObject().ActiveSelf() && block->IsAlive()) continue;  // not laid out this pass
            Vec3 at = block->transform().Position();
            double cost = block->IsAlive() ? block->Health() : -1.0;
            cost += std::abs(at.x - shipAt.x) * 1e-3;
            if (cost < best) {
                best = cost;
                targetX = at.x;
            }
        }
    }
    Vec3 screen = camera->WorldToScreenPoint({targetX, shipAt.y, 0});
    platform::Input::SetPrimary(true, {screen.x, screen.y});
}
