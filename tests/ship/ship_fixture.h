// The game for ship tests: the authored game without rows, the camera at half-height 4 on the
// 1080 × 1920 screen, and one ship: a real template or a test ship with a chosen number of guns.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "online/highscore_controller.h"
#include "persistence/data_manager.h"
#include "platform/camera.h"
#include "platform/renderer.h"
#include "platform/storage.h"
#include "presentation/camera_shake.h"
#include "progression/end_game_controller.h"
#include "progression/score_controller.h"
#include "ship/bullet_controller.h"
#include "ship/gun_controller.h"
#include "ship/ship_controller.h"
#include "support/game_fixture.h"

class ShipTest : public GameTest {
  protected:
    using ShipBuilder = std::function<platform::GameObject&(platform::Scene&)>;

    // Builds the game (no rows) around the ship that makeShip builds; `before` may add to the scene
    // (after the game's own pieces, before the ship). Then puts record in the store and selects the
    // ship (its Setup).
    ShipController& Build(const ShipBuilder& makeShip, const TALMO::Data& record = {}, float halfHeight = 4,
                          const std::function<void(platform::Scene&)>& before = {}) {
        LoadGame(TestLayout(halfHeight), [&](platform::Scene& s) {
            store = game.store;
            gm->difficultyCurve = platform::AnimationCurve::Constant(1);
            if (before) before(s);
            shipObject = &makeShip(s);
        });
        TALMO::DataManager::StoredData() = record;
        TALMO::DataManager::StoredData().userId = "ship-test";  // no save on the first frame
        gm->SetSelectedShip(*shipObject);
        ship = shipObject->GetComponent<ShipController>();
        return *ship;
    }

    // A plain bullet: no picture, no body.
    static platform::Template PlainBullet() {
        return [](platform::Scene& s) -> platform::GameObject& {
            platform::GameObject& root = s.CreateObject("Bullet");
            root.AddComponent<BulletController>();
            return root;
        };
    }

    // A test ship at (0, -2.2) with gunCount disabled plain guns (gun i at x = 0.1 i), a glow outline
    // and a label, its component disabled as the templates author it.
    template <typename Ship = ShipController>
    static ShipBuilder TestShip(int gunCount, float movementSpeed = 12) {
        return [gunCount, movementSpeed](platform::Scene& s) -> platform::GameObject& {
            platform::GameObject& root = s.CreateObject("Test Ship");
            root.transform.localPosition = {0, -2.2f, 0};
            std::vector<GunController*> guns;
            for (int i = 0; i < gunCount; ++i) {
                platform::GameObject& g = s.CreateObject("Gun " + std::to_string(i), &root.transform);
                g.transform.localPosition = {0.1f * static_cast<float>(i), 0.3f, 0};
                auto& gun = g.AddComponent<GunController>();
                gun.startSpeed = 9;
                gun.startLifetime = 0.6f;
                gun.bulletTemplate = PlainBullet();
                gun.SetEnabled(false);
                guns.push_back(&gun);
            }
            platform::GameObject& glow = s.CreateObject("Glow", &root.transform);
            auto& outline = glow.AddComponent<platform::SpriteRenderer>();
            glow.SetActive(false);
            platform::GameObject& label = s.CreateObject("Label", &root.transform);
            auto& text = label.AddComponent<platform::TextMesh>();
            label.SetActive(false);
            Ship& ship = root.AddComponent<Ship>();
            ship.movementSpeed = movementSpeed;
            ship.guns = guns;
            ship.glowOutline = &outline;
            ship.powerUpText = &text;
            ship.SetEnabled(false);
            return root;
        };
    }

    // Screen x in pixels of a world x (the camera sits at x = 0).
    float ScreenX(float worldX) const { return camera->WorldToScreenPoint({worldX, 0, 0}).x; }

    TALMO::DataManager* store = nullptr;
    platform::GameObject* shipObject = nullptr;
    ShipController* ship = nullptr;
};
