// The game for the power-ups: the authored game with the camera at half-height 4, a ship that stays
// where it is put, and spawners that the tests tick themselves (their rows are never set up).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "persistence/data_manager.h"
#include "platform/camera.h"
#include "platform/effect_pool.h"
#include "platform/physics2d.h"
#include "platform/random.h"
#include "platform/storage.h"
#include "powerups/power_up.h"
#include "powerups/powerup_maker.h"
#include "powerups/powerup_ui_controller.h"
#include "presentation/camera_shake.h"
#include "presentation/sound_controller.h"
#include "progression/score_controller.h"
#include "scene/collision_layers.h"
#include "scene/powerup_art.h"
#include "scene/powerup_templates.h"
#include "scene/sound_clips.h"
#include "ship/ship_controller.h"
#include "support/game_fixture.h"

// Ticks the spawners that have been set up every frame, as the hub does once a game has started.
class SpawnerTicker : public platform::Component {
  public:
    std::vector<PowerupMaker*> spawners;

  protected:
    void Update() override {
        for (PowerupMaker* s : spawners)
            if (s->Pickup()) s->SelfUpdate();
    }
};

class PowerUpTest : public GameTest {
  protected:
    // The game with a row and its spawner at each of rowHeights (the spawner half a row spacing
    // above); no row is set up, so only the spawners run.
    void Build(const std::vector<float>& rowHeights = {2}) {
        LoadGame(TestLayout(4, rowHeights), [&](platform::Scene& s) {
            sounds = game.sound;
            sounds->initialPoolSize = 2;
            gm->scrollSpeed = -1;

            platform::GameObject& shipObject = s.CreateObject("Ship");
            shipObject.transform.localPosition = {0, -3, 0};
            auto& body = shipObject.AddComponent<platform::Collider2D>();
            body.shape = platform::ColliderShape::Circle;
            body.radius = 0.3f;
            body.bodyType = platform::BodyType::Dynamic;
            body.categoryBits = layers::kShip;
            body.maskBits = layers::kBlock | layers::kPickup;
            ship = &shipObject.AddComponent<ShipController>();
            ship->movementSpeed = 0;  // stays where the test puts it

            spawners = game.hub.spawners;
            s.CreateObject("ticker").AddComponent<SpawnerTicker>().spawners = spawners;
        });
        pool = game.effects;
        strip = game.hub.hud.powerStrip;
        gm->SetSelectedShip(ship->gameObject());
    }

    // A seed whose next uniform draw shows a pickup (or hides it).
    static uint64_t SeedWhereDrawShows(bool shows, uint64_t from = 1) {
        for (uint64_t seed = from;; ++seed) {
            platform::Random::Seed(seed);
            if (PowerUp::DrawShows(platform::Random::Value()) == shows) return seed;
        }
    }
    // Sets up spawner i with a draw that shows its pickup.
    PowerUp& SetUpShowing(size_t i = 0) {
        platform::Random::Seed(SeedWhereDrawShows(true));
        spawners[i]->Setup(*gm);
        return *spawners[i]->Pickup();
    }
    // Puts the ship over the pickup.
    void ShipOnto(const PowerUp& pickup) { ship->transform().localPosition = pickup.transform().Position(); }

    ShipController* ship = nullptr;
    PowerupUIController* strip = nullptr;
    platform::EffectPool* pool = nullptr;
    SoundController* sounds = nullptr;
    std::vector<PowerupMaker*> spawners;
};
