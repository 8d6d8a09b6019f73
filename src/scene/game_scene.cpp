#include "scene/game_scene.h"

#include <vector>

#include "blocks/blocks_maker.h"
#include "core/game_manager.h"
#include "online/highscore_controller.h"
#include "persistence/data_manager.h"
#include "platform/camera.h"
#include "platform/effect_pool.h"
#include "platform/screen_ripple.h"
#include "powerups/powerup_maker.h"
#include "presentation/camera_shake.h"
#include "presentation/sound_controller.h"
#include "presentation/touch_detector.h"
#include "progression/end_game_controller.h"
#include "scene/block_templates.h"
#include "scene/field_tuning.h"
#include "scene/powerup_art.h"
#include "scene/powerup_templates.h"
#include "scene/ship_templates.h"
#include "scene/sound_clips.h"
#include "ship/ship_controller.h"

using platform::GameObject;
using platform::Scene;

namespace {

// Makes the three ships before the first frame and hands the stored choice to the game manager;
// stands in for the ship chooser screen, which offers the choice to the player.
class ShipHangar : public platform::Component {
  public:
    GameManager* gameManager = nullptr;
    platform::ScreenRipple* ripple = nullptr;

  protected:
    void Start() override {
        const TALMO::Data& data = TALMO::DataManager::StoredData();
        ripple->SetEnabled(data.BlockDiePostFX);
        std::vector<GameObject*> ships;
        for (int i = 0; i < ShipTemplateCount(); ++i) ships.push_back(&scene().Instantiate(ShipTemplate(i)));
        int chosen = data.selectedShip;
        if (chosen >= static_cast<int>(ships.size()) || !data.unlockedShips[static_cast<size_t>(chosen)])
            chosen = 0;
        for (GameObject* ship : ships) ship->SetActive(false);
        gameManager->SetSelectedShip(*ships[static_cast<size_t>(chosen)]);
    }
};

}  // namespace

void BuildGameScene(Scene& scene) {
    // The save store comes first: everything after it may read the record once created.
    scene.CreateObject("DataManager").AddComponent<TALMO::DataManager>();

    GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.transform.localPosition = field_tuning::cameraPosition;
    auto& camera = cameraObject.AddComponent<platform::Camera>();
    camera.orthographicSize = field_tuning::cameraOrthographicSize;
    cameraObject.AddComponent<CameraShake>();
    auto& ripple = cameraObject.AddComponent<platform::ScreenRipple>();

    auto& sound = scene.CreateObject("SoundController").AddComponent<SoundController>();
    sound.sounds = MakeSoundClips();
    sound.audioSourceTemplate = MakeAudioSourceTemplate();

    BlockTemplates blocks = MakeBlockTemplates();
    BuildEffectPool(scene, blocks);

    GameObject& hub = scene.CreateObject("GameManager");
    auto& gm = hub.AddComponent<GameManager>();
    field_tuning::ApplyTo(gm);
    gm.soundCtrl = &sound;
    gm.powerUPIcons = art::PowerUpIcons(kPowerUpIconSize);
    gm.endGameController = &hub.AddComponent<EndGameController>();
    gm.highscoreController = &hub.AddComponent<HighscoreController>();
    gm.blockMaker = BuildBlockRows(scene, blocks);
    std::vector<float> rowHeights;
    for (int i = 0; i < field_tuning::rowCount; ++i) rowHeights.push_back(field_tuning::RowHeight(i));
    gm.powerMakers = BuildPowerupSpawners(scene, rowHeights, field_tuning::rowSpacing / 2);
    HudPieces hud = BuildHud(scene, gm);
    gm.scoreController = hud.score;
    gm.powerupUI = hud.powerStrip;

    auto& hangar = scene.CreateObject("Ships").AddComponent<ShipHangar>();
    hangar.gameManager = &gm;
    hangar.ripple = &ripple;

    // The play surface: a press starts the game; once the ship is gone, a press plays again.
    auto& playSurface = scene.CreateObject("Play Surface").AddComponent<TouchDetector>();
    playSurface.onTouch.Subscribe([&gm, &scene] {
        if (!gm.GameStarted())
            gm.StartGame();
        else if (!gm.Ship()->gameObject().ActiveSelf())
            scene.RequestReload();
    });
}
