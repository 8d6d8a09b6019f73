// The authored game with its main menu, and what menu tests do: tap an element where a player would,
// count the saves, and write a record before the game loads it.
#pragma once

#include <string>

#include "persistence/data.h"
#include "persistence/data_manager.h"
#include "platform/input.h"
#include "platform/storage.h"
#include "platform/ui.h"
#include "support/game_fixture.h"

class MenuTest : public GameTest {
  protected:
    MenuTest() {
        platform::Storage::SetFaultHook([this](platform::Storage::Operation op, const std::string& path) {
            if (op == platform::Storage::Operation::Rename && path.ends_with("data.tmp")) ++saves;
        });
    }
    ~MenuTest() override { platform::Storage::SetFaultHook({}); }

    // Loads the played game over a save record holding `stored` (written by a store of its own first),
    // and runs its first frame. The count of saves starts after it.
    void LoadMenu(const TALMO::Data& stored = {}) {
        scene.Load([](platform::Scene& s) { BuildSaveStore(s); });
        TALMO::DataManager::StoredData() = stored;
        if (TALMO::DataManager::StoredData().userId.empty())
            TALMO::DataManager::StoredData().userId = "00000000-0000-4000-8000-000000000000";
        TALMO::DataManager::Instance()->Save();
        LoadGame();
        Step();
        saves = 0;
    }

    // A press and release at a canvas point (the test screen is canvas-sized), a frame each.
    void TapAt(platform::Vec2 point) {
        platform::Input::SetPrimary(true, point);
        Step();
        platform::Input::SetPrimary(false, point);
        Step();
    }
    void Tap(const platform::Component& element) {
        TapAt(element.gameObject().GetComponent<platform::RectTransform>()->CanvasRect().Center());
    }

    static const TALMO::Data& Stored() { return TALMO::DataManager::StoredData(); }

    int saves = 0;  // records written (each through its temporary twin)
};
