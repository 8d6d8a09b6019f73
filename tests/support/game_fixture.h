// The game on the headless backend, built by the scene's own builders (BuildGame): tests drive the
// authored scene, changing only what GameLayout offers and the authored values they set on its parts.
// A controller wired into the scene's builders is in every test game at once.
#pragma once

#include <functional>

#include "core/game_manager.h"
#include "persistence/data_manager.h"
#include "platform/camera.h"
#include "platform/headless/scripted_ads.h"
#include "platform/headless/scripted_services.h"
#include "scene/game_scene.h"
#include "support/scene_fixture.h"
#include "support/temp_data_dir.h"

class GameTest : public SceneTest {
  protected:
    ~GameTest() override {
        scene.Load([](platform::Scene&) {});  // the game goes before its save folder does
    }

    // A layout for a test that brings its own ship: no menu (so no ship chooser), no play surface, and no
    // rows unless it names their heights.
    static GameLayout TestLayout(float cameraHalfHeight = field_tuning::cameraOrthographicSize,
                                 std::vector<float> rowHeights = {}) {
        return {.cameraHalfHeight = cameraHalfHeight,
                .rowHeights = std::move(rowHeights),
                .menu = false,
                .playSurface = false};
    }

    // Loads a game built with layout into the scene. `more` runs inside the build, after the game's own
    // pieces and with the links below set: what it adds or changes is in place before any created hook.
    void LoadGame(const GameLayout& layout = {}, const std::function<void(platform::Scene&)>& more = {}) {
        // Held by value: a reload builds the scene again from the same layout.
        scene.Load([this, layout, more](platform::Scene& s) {
            game = BuildGame(s, layout);
            gm = game.hub.gameManager;
            camera = game.camera.camera;
            if (more) more(s);
        });
    }

    // The outside services a game reaches, scripted: ads are never ready and never load until the
    // test says so; the UTC clock stands at 2026-01-01 until the test moves it.
    platform::ScriptedUtcClock utcClock{639'028'224'000'000'000};
    platform::ScriptedVideoAds videoAds;
    platform::ScriptedMobileAds mobileAds;
    TempDataDir folder{"game"};
    GameParts game;
    GameManager* gm = nullptr;
    platform::Camera* camera = nullptr;
};
