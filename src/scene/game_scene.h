// The authored game scene: every object, link and tuning value of a game, built in code by a few small
// builders. The game, the headless runner and the tests all build through them, so a controller wired
// here is wired everywhere.
#pragma once

#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"
#include "scene/block_templates.h"
#include "scene/end_screen.h"
#include "scene/field_tuning.h"
#include "scene/main_menu.h"
#include "scene/online_screens.h"
#include "scene/powerup_templates.h"

namespace TALMO {
class DataManager;
}
namespace platform {
class Camera;
class ScreenRipple;
}  // namespace platform
class AdmobController;
class UAdsController;
class BlocksMaker;
class CameraShake;
class EndGameController;
class GameManager;
class HighscoreController;
class PowerupMaker;
class SoundController;
class TouchDetector;

// The main camera's object ("Main Camera") and the components on it.
struct MainCamera {
    platform::Camera* camera = nullptr;
    CameraShake* shake = nullptr;
    platform::ScreenRipple* ripple = nullptr;  // on or off from the start as the save record says
};

// The hub ("GameManager") and the parts linked to it.
struct Hub {
    GameManager* gameManager = nullptr;
    EndGameController* endGame = nullptr;  // gameManager->endGameController, on endScreen's panel
    HighscoreController* highscore = nullptr;
    EndScreen endScreen;                  // the end-of-game screen with its upgrades panel
    RateThisApp* rate = nullptr;          // the rate prompt in endScreen.rateUs (built by BuildGame)
    std::vector<BlocksMaker*> rows;       // gameManager->blockMaker
    std::vector<PowerupMaker*> spawners;  // gameManager->powerMakers, entry i belongs to row i
    HudPieces hud;                        // gameManager->scoreController and ->powerupUI
};

// The ad controllers ("Ads"): videos and rewarded videos, and the interstitial fallback.
struct Ads {
    UAdsController* videos = nullptr;
    AdmobController* interstitials = nullptr;
};

// What a game is built with. The defaults are the played game; tests build smaller games on the same
// builders by changing them.
struct GameLayout {
    float cameraHalfHeight = field_tuning::cameraOrthographicSize;
    std::vector<float> rowHeights = field_tuning::RowHeights();  // one row and its spawner per entry
    bool menu = true;  // the main menu and its ship chooser (the score shows from the press that starts
                       // the game); off when the caller brings its own ship
    bool playSurface = true;           // a press starts a game
    bool ads = true;                   // the ad controllers
    ScoreAsset* scoreAsset = nullptr;  // the hall of fame's list; null: the one the run shares
};

// Every piece a built game holds, for the caller that needs to reach one.
struct GameParts {
    TALMO::DataManager* store = nullptr;
    MainCamera camera;
    SoundController* sound = nullptr;
    BlockTemplates blocks;
    platform::EffectPool* effects = nullptr;
    Hub hub;
    Ads ads;               // empty without GameLayout::ads
    OnlineScreens online;  // the score client, the name entry and the hall of fame
    MainMenu menu;         // empty without GameLayout::menu
    Screenshot* screenshot = nullptr;
    TouchDetector* playSurface = nullptr;  // null without GameLayout::playSurface
};

// The save store ("DataManager"). Build it first: everything after it may read the record once created.
TALMO::DataManager& BuildSaveStore(platform::Scene& scene);
// The main camera with its shake and screen ripple, at the authored position.
MainCamera BuildMainCamera(platform::Scene& scene, float halfHeight = field_tuning::cameraOrthographicSize);
// The sound controller with the game's clips and its audio source template.
SoundController& BuildSoundController(platform::Scene& scene);
// The hub with the field's tuning, its end screens (the end-of-game screen over the HUD), a row and a
// power-up spawner per row height, and the HUD. Needs the main camera built before it.
Hub BuildHub(platform::Scene& scene, SoundController& sound, const BlockTemplates& blocks,
             const std::vector<float>& rowHeights);
// The ad controllers with their authored values; the ids and the switch come from the settings.
Ads BuildAds(platform::Scene& scene);
// The play surface, from the canvas's bottom edge up to top (the whole canvas by default; the play
// area below the main menu's buttons in the played scene): a press there starts the game (the
// end-of-game screen's replay button starts the next one).
TouchDetector& BuildPlaySurface(platform::Scene& scene, GameManager& gameManager,
                                float top = platform::kCanvasSize.y);

// Builds a whole game into scene from the builders above and returns its pieces.
GameParts BuildGame(platform::Scene& scene, const GameLayout& layout = {});
// Builds the played game into scene (the builder given to Scene::Load; reloading calls it again).
void BuildGameScene(platform::Scene& scene);
