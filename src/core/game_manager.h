// The hub of a game: measures the view, starts the game, runs the stage clock and ticks the rows and
// their power-up spawners, widens the view after the opening, turns the ship's strength and the
// stage clock into block health, and ends the game when the ship explodes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/block_health.h"
#include "core/screen_world_size.h"
#include "core/upgrade_type.h"
#include "platform/curve.h"
#include "platform/event.h"
#include "platform/renderer.h"
#include "platform/scene.h"

class BlocksMaker;
class PowerupMaker;
class ScoreController;
class EndGameController;
class HighscoreController;
class PowerupUIController;
class SoundController;
class ShipController;
class CameraShake;
class Power;
namespace platform {
class Camera;
}

class GameManager : public platform::Component {
  public:
    // Raised after the view's world extents were recomputed; listeners run in subscription order.
    platform::Event<> OnScreenResize;

    // Authored settings, set by the scene.
    std::vector<BlocksMaker*> blockMaker;         // the rows, in tick order
    std::vector<PowerupMaker*> powerMakers;       // entry i belongs to row i
    platform::AnimationCurve difficultyCurve;     // stage seconds -> difficulty factor
    platform::AnimationCurve blockTextSizeCurve;  // number width (font units) -> character size
    float scrollSpeed = -1;                       // world units per second; negative moves down
    ScoreController* scoreController = nullptr;
    EndGameController* endGameController = nullptr;
    HighscoreController* highscoreController = nullptr;
    int32_t progressiveBlockHealthMultiplier = 500;
    int32_t activeBlocks = 4;                    // blocks per row; 5 after the opening
    std::vector<platform::Sprite> powerUPIcons;  // indexed by Power::IconIndex()
    PowerupUIController* powerupUI = nullptr;
    float cameraFieldSize = 4;  // the camera's half-height after the widening
    SoundController* soundCtrl = nullptr;

    // Sets up every row and its spawner, starts the opening timer and the ship. Once per scene load,
    // with a ship selected.
    void StartGame();
    // Ends the game: explosion sound, banks the score, shakes the camera, shows the next screen.
    // The field keeps scrolling behind it until the scene reloads.
    void ShipExploded();
    // Adds the damage a block took to the running score.
    void AddScore(double scoreToAdd);
    // Banks this game's points once more (after a rewarded video) and doubles the score.
    void DoubleScore();
    // Hands a power to the selected ship's queue, which owns it from then on.
    void PowerUpShip(std::unique_ptr<Power> power);
    // Buys one level of upgradeType for the selected ship when the stored points cover its price.
    void Upgrade(UpgradeType upgradeType);
    // The price of the next level above currentUpgradeLevel.
    static double PointsNeededForUpgrade(uint16_t currentUpgradeLevel);
    // Makes the ShipController of shipObject the selected ship (hiding the previous one).
    void SetSelectedShip(platform::GameObject& shipObject);

    // Base fire rate x base damage of the selected ship, without timed powers (held at the 32-bit top).
    int32_t GetCurrentShipBaseDPS() const;
    // The damage one bullet deals now, the running damage power included.
    int32_t GetCurrentShipDamage() const;
    int32_t GetCurrentShipBaseDamage() const;
    // Base health for a row being set up: base DPS x whole difficulty factor x the multiplier.
    BlockHealth GetProgressiveBlockHealth() const;
    // One icon per power kind, indexed by Power::IconIndex().
    const std::vector<platform::Sprite>& GetPowerUpIcons() const { return powerUPIcons; }
    SoundController* GetSoundController() const { return soundCtrl; }
    // Character size for a block's number text of the given width in font units.
    float EvaluateTextFontSize(float textWidth) const { return blockTextSizeCurve.Evaluate(textWidth); }

    // Screen size in pixels, taken when the manager was created and never updated.
    platform::Vec2 GetScreenSizePixels() const { return screenSize; }
    // The view's world corners as last computed (at creation and at the end of the widening).
    ScreenWorldSize ScreenSizeInWorldCoords() const { return worldScreenSize; }
    // Blocks per row for rows being set up now.
    int32_t CurrentNrBlocks() const { return activeBlocks; }
    // Blocks per row once the opening is over.
    static constexpr int32_t kBlocksAfterOpening = 5;
    // The most blocks a row has in this game, before the opening or after it.
    int32_t MostNrBlocks() const { return std::max(activeBlocks, kBlocksAfterOpening); }
    // World units per second for rows, spawners and effects; negative moves them down.
    float ScrollSpeed() const { return scrollSpeed; }

    // Read by tests and the headless runner.
    float StageTime() const { return timePassedSinceStageStart; }
    bool GameStarted() const { return gameStarted; }
    ShipController* Ship() const { return ship; }
    // Stage time at which the ship exploded, or a negative value while it has not.
    float ShipExplodedAt() const { return shipExplodedAt; }
    // How many powers of each icon index the ship was handed this game.
    int PowersTaken(int iconIndex) const;

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    platform::Routine NextStateTimer();
    void CalculateWorldScreenSize();

    platform::Vec2 screenSize;
    ScreenWorldSize worldScreenSize;
    ShipController* ship = nullptr;
    platform::Camera* cachedCamera = nullptr;
    CameraShake* cameraShakeScript = nullptr;
    float timePassedSinceStageStart = 0;
    bool gameStarted = false;
    float shipExplodedAt = -1;
    std::array<int, 8> powersTaken{};
};
