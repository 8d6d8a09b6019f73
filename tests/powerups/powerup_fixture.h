// A game hub on the real scene pieces: a save store in a fresh folder, the camera (half-height 4) with
// its shake, the HUD (score and power strip), an effect pool, a sound controller, a ship that stays
// where it is put, and power-up spawners. No block rows: tests tick the spawners themselves.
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
#include "support/scene_fixture.h"
#include "support/temp_data_dir.h"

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

class PowerUpTest : public SceneTest {
  protected:
    ~PowerUpTest() override {
        scene.Load([](platform::Scene&) {});
    }

    void Build(const std::vector<float>& rowHeights = {2}) {
        scene.Load([&](platform::Scene& s) {
            s.CreateObject("store").AddComponent<TALMO::DataManager>();
            platform::GameObject& cam = s.CreateObject("Main Camera");
            cam.transform.localPosition = {0, 0, -10};
            cam.AddComponent<platform::Camera>().orthographicSize = 4;
            cam.AddComponent<CameraShake>();
            pool = &s.CreateObject("EffectPool").AddComponent<platform::EffectPool>();

            platform::GameObject& sound = s.CreateObject("SoundController");
            sounds = &sound.AddComponent<SoundController>();
            sounds->sounds = MakeSoundClips();
            sounds->audioSourceTemplate = MakeAudioSourceTemplate();
            sounds->initialPoolSize = 2;

            gm = &s.CreateObject("GameManager").AddComponent<GameManager>();
            gm->scrollSpeed = -1;
            gm->powerUPIcons = art::PowerUpIcons(kPowerUpIconSize);
            gm->soundCtrl = sounds;
            HudPieces hud = BuildHud(s, *gm);
            gm->scoreController = hud.score;
            gm->powerupUI = hud.powerStrip;
            strip = hud.powerStrip;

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

            spawners = BuildPowerupSpawners(s, rowHeights, 1.5f);
            gm->powerMakers = spawners;
            s.CreateObject("ticker").AddComponent<SpawnerTicker>().spawners = spawners;
        });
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

    TempDataDir folder{"powerups"};
    GameManager* gm = nullptr;
    ShipController* ship = nullptr;
    PowerupUIController* strip = nullptr;
    platform::EffectPool* pool = nullptr;
    SoundController* sounds = nullptr;
    std::vector<PowerupMaker*> spawners;
};
