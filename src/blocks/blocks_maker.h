// A row of blocks: lays its blocks side by side across the view, gives each a maximum health drawn
// around one base value, scrolls down, and once below the view jumps 12 units up and sets every block
// up again with fresh health. After the view widens it re-lays itself if it is out of sight.
//
// Rows sit at the top level of the scene (local position = world position) and have no frame hook of
// their own: the game manager calls Setup once per game and SelfUpdate every frame.
#pragma once

#include <vector>

#include "core/block_health.h"
#include "platform/event.h"
#include "platform/scene.h"

class GameManager;
class BlockController;
namespace platform {
class Camera;
}

class BlocksMaker : public platform::Component {
  public:
    // Authored: builds one block; its root carries a BlockController.
    platform::Template blockTemplate;

    // Called once per game by GameManager::StartGame: lays out CurrentNrBlocks blocks with fresh health,
    // and makes the blocks a wider row will need, inactive, so that widening makes none in play.
    void Setup(GameManager& gameManager);
    // Called every frame of a started game by the game manager: scrolls, and recycles below the view.
    void SelfUpdate();
    // Whether the row's origin (its left end) is in or near the camera's view.
    bool IsVisible() const;

    // Every block made so far, in place order (read by tests).
    const std::vector<BlockController*>& Blocks() const { return blocks; }
    // (left edge, bottom edge - 0.5) of the view; a row whose y falls below this y is recycled.
    platform::Vec2 RecycleLine() const { return cachedBottomLeftScreenWorldCoords; }

  protected:
    void Awake() override;

  private:
    void Reposition();
    // A spare block when there is one, else a new one.
    BlockController& CreateBlock();
    BlockController& MakeBlock();
    void SetupBlocks(GameManager& gm, BlockController& blockController, BlockHealth& blockHealth, int i);
    void EnsureLowHealthBlock(BlockHealth& blockHealth);
    void RowReset(bool resetPosition);
    void OnScreenSizeChange();
    void UpdateRecycleLine();

    platform::Transform* cachedTransform = nullptr;
    platform::Camera* cachedCamera = nullptr;
    std::vector<BlockController*> blocks;
    std::vector<BlockController*> spares;  // made at set-up, inactive, for when rows get wider
    platform::Vec2 cachedBottomLeftScreenWorldCoords;
    GameManager* gameManager = nullptr;
    bool lowValueUsed = false;
    bool subscribedToResize = false;
};
