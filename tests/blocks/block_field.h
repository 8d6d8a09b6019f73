// The game for the blocks: the authored game with rows at chosen heights, a sound controller with one
// short clip per name, a constant difficulty and a ship without guns. Bullets are small dynamic
// sensors in the bullet layer that the tests move into blocks, so contacts go through Box2D.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "blocks/block_controller.h"
#include "blocks/blocks_maker.h"
#include "core/game_manager.h"
#include "persistence/data_manager.h"
#include "platform/camera.h"
#include "platform/effect_pool.h"
#include "platform/physics2d.h"
#include "platform/screen_ripple.h"
#include "platform/storage.h"
#include "powerups/powerup_maker.h"
#include "presentation/camera_shake.h"
#include "presentation/sound_controller.h"
#include "progression/score_controller.h"
#include "scene/block_templates.h"
#include "scene/collision_layers.h"
#include "scene/field_tuning.h"
#include "ship/ship_controller.h"
#include "support/game_fixture.h"

// A ship whose strength the test sets; it has no guns, so starting the game fires nothing.
class TestShip : public ShipController {
  public:
    void StartGame() override {}
    void SetStrength(int32_t fireRate, int32_t damage) {
        SetCurrentBaseFireRate(fireRate);
        SetCurrentBaseDamage(damage);
    }
};

class BlockFieldTest : public GameTest {
  protected:
    struct Options {
        float halfHeight = 3;
        std::vector<float> rowHeights;   // one row (and its spawner) per entry, at the view's left edge
        float difficulty = 1;            // constant difficulty factor
        int32_t healthMultiplier = 500;  // base health = DPS × difficulty × this; 500 keeps the drawn
                                         // low, base and high values apart
    };

    void Build(const Options& options) {
        holder = nullptr;
        LoadGame(TestLayout(options.halfHeight, options.rowHeights), [&](platform::Scene& s) {
            game.store->skipLoad = true;
            sound = game.sound;
            sound->sounds.clear();
            for (auto [name, text] :
                 {std::pair{SoundClipName::Shoot, "shoot"}, std::pair{SoundClipName::BlockExplode, "block"}})
                sound->sounds.push_back(
                    {name, {std::make_shared<const platform::AudioClip>(text, std::vector<int16_t>(4410))}});
            gm->difficultyCurve = platform::AnimationCurve::Constant(options.difficulty);
            gm->progressiveBlockHealthMultiplier = options.healthMultiplier;

            platform::GameObject& shipObject = s.CreateObject("Ship");
            shipObject.transform.localPosition = {0, -2.2f, 0};
            ship = &shipObject.AddComponent<TestShip>();
        });
        templates = game.blocks;
        ripple = game.camera.ripple;
        pool = game.effects;
        score = game.hub.hud.score;
        rows = game.hub.rows;
        gm->SetSelectedShip(ship->gameObject());
        Step();  // first-frame hooks
    }

    // The hub's StartGame: it sets up each row and its spawner in order, then ticks them every frame.
    void StartGame() { gm->StartGame(); }

    // A block made from the block template, set up alone at index of a row that stands still at y.
    BlockController& MakeBlock(int64_t health, int index = 0, float y = 0) {
        if (!holder) {
            holder = &scene.CreateObject("Holder");
            holder->transform.localPosition = {gm->ScreenSizeInWorldCoords().LeftScreenMargin().x, y, 0};
        }
        auto* block = scene.Instantiate(templates.block).GetComponent<BlockController>();
        block->Setup(*gm, index, holder->transform, health);
        return *block;
    }

    // A bullet-like body well away from everything. (Made as a template, so the collider's settings
    // are in place before its body is made.)
    platform::GameObject& MakeBullet() {
        return scene.Instantiate([](platform::Scene& s) -> platform::GameObject& {
            platform::GameObject& bullet = s.CreateObject("Bullet");
            bullet.transform.localPosition = {0, -50, 0};
            auto& body = bullet.AddComponent<platform::Collider2D>();
            body.bodyType = platform::BodyType::Dynamic;
            body.isSensor = true;
            body.size = {0.1f, 0.1f};
            body.categoryBits = layers::kBullet;
            body.maskBits = layers::kBulletMask;
            return bullet;
        });
    }

    // Moves bullet onto a world point and runs the frame whose physics step reports the contact.
    void Shoot(platform::GameObject& bullet, platform::Vec3 at) {
        bullet.SetActive(true);
        bullet.transform.localPosition = at;
        Step();
    }
    void Shoot(platform::GameObject& bullet, const BlockController& block) {
        Shoot(bullet, block.transform().Position());
    }

    // One-shot sounds now playing with the clip of that name.
    int Playing(const std::string& clip) const {
        int n = 0;
        for (const platform::AudioSource* s : sound->ActiveSources()) n += s->clip->Name() == clip;
        return n;
    }

    BlockTemplates templates;
    platform::ScreenRipple* ripple = nullptr;
    platform::EffectPool* pool = nullptr;
    SoundController* sound = nullptr;
    ScoreController* score = nullptr;
    TestShip* ship = nullptr;
    std::vector<BlocksMaker*> rows;
    platform::GameObject* holder = nullptr;
};
