/*
 * Assembles a game by creating objects in a scene, attaching components and linking them by
 * pointer. BuildGame calls the builders in dependency order: save store, camera, sound and block
 * templates come before the hub, and the parts that plug into the hub come after it. Links back
 * into the hub, such as its highscore controller, are filled in once both ends exist. Ads, menu
 * and play surface are optional, and their pointers stay null when the layout leaves them out.
 */
#include "scene/game_scene.h"

#include <limits>
#include <vector>

#include "ads/admob_controller.h"
#include "ads/uads_controller.h"
#include "blocks/blocks_maker.h"
#include "core/game_manager.h"
#include "online/hall_of_fame_controller.h"
#include "online/highscore_controller.h"
#include "persistence/data_manager.h"
#include "platform/camera.h"
#include "platform/effect_pool.h"
#include "platform/screen_ripple.h"
#include "platform/ui.h"
#include "powerups/powerup_maker.h"
#include "presentation/camera_shake.h"
#include "presentation/main_menu_controller.h"
#include "presentation/ripple_quality.h"
#include "presentation/screenshot.h"
#include "presentation/sound_controller.h"
#include "presentation/touch_detector.h"
#include "progression/end_game_controller.h"
#include "scene/powerup_art.h"
#include "scene/sound_clips.h"
#include "settings.h"
#include "ship/ship_controller.h"

using platform::GameObject;
using platform::Scene;

TALMO::DataManager& BuildSaveStore(Scene& scene) {
    return scene.CreateObject("DataManager").AddComponent<TALMO::DataManager>();
}

MainCamera BuildMainCamera(Scene& scene, float halfHeight) {
    GameObject& object = scene.CreateObject("Main Camera");
    object.transform.localPosition = field_tuning::cameraPosition;
    MainCamera parts;
    parts.camera = &object.AddComponent<platform::Camera>();
    parts.camera->orthographicSize = halfHeight;
    parts.shake = &object.AddComponent<CameraShake>();
    parts.ripple = &object.AddComponent<platform::ScreenRipple>();
    // RippleQuality is handed the ripple added just above, so the ripple has to exist first.
    object.AddComponent<RippleQuality>().ripple = parts.ripple;
    return parts;
}

SoundController& BuildSoundController(Scene& scene) {
    auto& sound = scene.CreateObject("SoundController").AddComponent<SoundController>();
    sound.sounds = MakeSoundClips();
    sound.audioSourceTemplate = MakeAudioSourceTemplate();
    return sound;
}

// Rows and spawners are built from the same rowHeights, which keeps index i of both lists on one
// row. The returned Hub still has null highscore and rate pointers; BuildGame sets them
// afterwards.
Hub BuildHub(Scene& scene, SoundController& sound, const BlockTemplates& blocks,
             const std::vector<float>& rowHeights) {
    Hub hub;
    GameObject& object = scene.CreateObject("GameManager");
    GameManager& gm = *(hub.gameManager = &object.AddComponent<GameManager>());
    // The tuning goes in before the links below, so nothing it writes can replace them.
    field_tuning::ApplyTo(gm);
    gm.soundCtrl = &sound;
    gm.powerUPIcons = art::PowerUpIcons(kPowerUpIconSize);
    gm.blockMaker = hub.rows = BuildBlockRows(scene, blocks, rowHeights);
    gm.powerMakers = hub.spawners = BuildPowerupSpawners(scene, rowHeights, field_tuning::rowSpacing / 2);
    // The HUD has to come before the end screen, because BuildEndScreen is handed the HUD's score
    // controller and score label by reference.
    hub.hud = BuildHud(scene, gm);
    gm.scoreController = hub.hud.score;
    gm.powerupUI = hub.hud.powerStrip;
    hub.endScreen = BuildEndScreen(scene, gm, *hub.hud.score, *hub.hud.scoreLabel);
    gm.endGameController = hub.endGame = hub.endScreen.controller;
    return hub;
}

Ads BuildAds(Scene& scene) {
    GameObject& object = scene.CreateObject("Ads");
    Ads ads;
    // Both controllers share one object. Only the AdMob one takes its on/off switch from the
    // settings; the video one gets just its game id.
    UAdsController& videos = *(ads.videos = &object.AddComponent<UAdsController>());
    videos.timeBetweenAds = 90;
    videos.applyTimeLimitationToAdRewards = false;
    videos.androidGameId = settings::AdsGameId();
    AdmobController& admob = *(ads.interstitials = &object.AddComponent<AdmobController>());
    admob.AdsEnabled = settings::AdsEnabled();
    admob.delayBetweenAds = 3;
    admob.UsesInterstitialAd = true;
    admob.UsesBannerAd = false;
    admob.IsInterstitialRepeatable = true;
    admob.androidAdUnitId = settings::AdUnitId();
    admob.testDevicesIds = settings::AdTestDeviceIds();
    admob.totalTimeToWaitForAdLoad = 3;
    return ads;
}

TouchDetector& BuildPlaySurface(Scene& scene, GameManager& gameManager, float top) {
    // An invisible image across the canvas from its bottom edge up to top, under every other element,
    // takes the presses there that nothing drawn above it takes.
    GameObject& surface = scene.CreateObject("Play Surface");
    // Anchor and pivot both lie at the bottom centre, so the height grows upwards from the canvas
    // edge: a top of 650 covers 0 to 650.
    platform::AddRectTransform(surface, {0.5f, 0}, {0.5f, 0}, {}, {platform::kCanvasSize.x, top});
    platform::AddImage(surface, {0, 0, 0, 0}, std::numeric_limits<int>::min());
    auto& playSurface = surface.AddComponent<TouchDetector>();
    // The check ignores presses while a game is running, so StartGame is not called again in the
    // middle of one.
    playSurface.onTouch.Subscribe(gameManager, [&gm = gameManager] {
        if (!gm.GameStarted()) gm.StartGame();
    });
    return playSurface;
}

GameParts BuildGame(Scene& scene, const GameLayout& layout) {
    GameParts game;
    game.store = &BuildSaveStore(scene);
    game.camera = BuildMainCamera(scene, layout.cameraHalfHeight);
    game.sound = &BuildSoundController(scene);
    game.blocks = MakeBlockTemplates();
    game.effects = &BuildEffectPool(scene, game.blocks);
    game.hub = BuildHub(scene, *game.sound, game.blocks, layout.rowHeights);
    // The rate prompt the end-of-game screen brings up after every fifth game.
    game.hub.rate = &BuildRatePanel(scene, *game.hub.endScreen.rateUs, kRatePanelOrder);
    game.online = BuildOnlineScreens(scene, *game.hub.endGame,
                                     layout.scoreAsset ? *layout.scoreAsset : SharedScoreAsset());
    game.hub.gameManager->highscoreController = game.hub.highscore = game.online.highscore;
    if (layout.ads) {
        game.ads = BuildAds(scene);
        game.hub.endGame->admobController = game.ads.interstitials;
    }
    if (layout.menu) {
        // The menu links to the camera's ripple, the hall of fame and the score list, so it has to
        // follow the camera and the online screens.
        game.menu = BuildMainMenu(scene, *game.hub.gameManager, *game.camera.ripple);
        game.menu.controller->hallOfFame = &game.online.hallOfFame->gameObject();
        game.menu.controller->scoreAsset = game.online.scoreAsset;
    }
    if (layout.playSurface) {
        game.playSurface = &BuildPlaySurface(scene, *game.hub.gameManager,
                                             layout.menu ? kPlayAreaTop : platform::kCanvasSize.y);
        // The press that starts a game also puts the menu away and brings up the score. Until then the
        // score of a game not yet begun would only stand as a stray "0" over the menu's title.
        if (GameObject* menu = game.menu.root) {
            GameObject& score = game.hub.hud.scoreLabel->gameObject();
            score.SetActive(false);
            // This handler runs on every press, not just the first; later presses set the same two
            // states again. It captures the scene objects themselves rather than the local game,
            // which goes out of scope when this function returns.
            game.playSurface->onTouch.Subscribe(*game.menu.controller, [menu, &score] {
                menu->SetActive(false);
                score.SetActive(true);
            });
        }
    }
    game.screenshot = &BuildScreenshot(scene);
    return game;
}

// Takes the default layout and drops the returned GameParts; the objects stay in scene.
void BuildGameScene(Scene& scene) { BuildGame(scene); }
