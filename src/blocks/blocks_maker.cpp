/*
 * Lays out a row of blocks, draws their health and keeps the row going round by moving it up again
 * instead of building a new one. Setup stores the game manager and has to come before SelfUpdate,
 * which scrolls and calls RowReset below the recycle line; a resize moves that line and may call
 * RowReset too. Both layouts run SetupBlocks for each place and then EnsureLowHealthBlock, sharing
 * lowValueUsed so that a row draws the low value at most once.
 */
#include "blocks/blocks_maker.h"

#include <algorithm>
#include <cassert>

#include "blocks/block_controller.h"
#include "core/game_manager.h"
#include "platform/camera.h"
#include "platform/random.h"
#include "platform/time.h"

using platform::Vec3;

namespace {
// How far a recycled row jumps up: the height of one cycle of the stream of rows.
constexpr float kRecycleJump = 12;
// A row is recycled this far below the bottom edge of the view.
constexpr float kRecycleMargin = 0.5f;
}  // namespace

void BlocksMaker::Awake() {
    if (!RequireLink(blockTemplate, "blockTemplate")) return;
    cachedTransform = &transform();
    cachedCamera = scene().MainCamera();
    blocks.clear();
    cachedBottomLeftScreenWorldCoords = {0, 0};
}

void BlocksMaker::Reposition() {
    float left = gameManager->ScreenSizeInWorldCoords().LeftScreenMargin().x;
    cachedTransform->localPosition = {left, cachedTransform->localPosition.y, 0};
}

void BlocksMaker::UpdateRecycleLine() {
    Vec3 bottomLeft = gameManager->ScreenSizeInWorldCoords().LeftScreenMargin();
    cachedBottomLeftScreenWorldCoords = {bottomLeft.x, bottomLeft.y - kRecycleMargin};
}

BlockController& BlocksMaker::CreateBlock() {
    if (spares.empty()) return MakeBlock();
    BlockController* spare = spares.back();
    spares.pop_back();
    return *spare;
}

BlockController& BlocksMaker::MakeBlock() {
    platform::GameObject& object = scene().Instantiate(blockTemplate);
    auto* block = object.GetComponent<BlockController>();
    assert(block && "BlocksMaker: the block template's root needs a BlockController");
    return *block;
}

void BlocksMaker::Setup(GameManager& gm) {
    if (Stopped()) return;
    gameManager = &gm;
    Reposition();
    UpdateRecycleLine();
    BlockHealth health = gm.GetProgressiveBlockHealth();
    for (int i = 0; i < gm.CurrentNrBlocks(); ++i) SetupBlocks(gm, CreateBlock(), health, i);
    EnsureLowHealthBlock(health);
    // With at most 7 blocks and 5 now, 2 spares are made. The most must not be below the current
    // count, since a negative difference would become a huge size_t.
    const auto sparesNeeded = static_cast<size_t>(gm.MostNrBlocks() - gm.CurrentNrBlocks());
    while (spares.size() < sparesNeeded) {
        BlockController& spare = MakeBlock();
        spare.gameObject().SetActive(false);
        spare.transform().SetParent(cachedTransform, true);  // the row's room for children, taken now
        spares.push_back(&spare);
    }
    blocks.reserve(static_cast<size_t>(gm.MostNrBlocks()));
    // Subscribed once, so that running Setup again does not make one resize call the handler
    // twice.
    if (!subscribedToResize) gm.OnScreenResize.Subscribe(*this, [this] { OnScreenSizeChange(); });
    subscribedToResize = true;
}

void BlocksMaker::SetupBlocks(GameManager& gm, BlockController& blockController, BlockHealth& blockHealth,
                              int i) {
    // One draw decides: 0.3 gives the low value if the row has none yet, otherwise the high one;
    // 0.55 gives the high value and 0.8 the base.
    float r = platform::Random::Value();
    int64_t hp = blockHealth.BaseValue();
    if (static_cast<double>(r) < 0.7) hp = blockHealth.HighValue();
    // The low value is drawn from the base, not from the high value drawn above.
    if (r < 0.4f && !lowValueUsed) {
        hp = blockHealth.LowValue();
        lowValueUsed = true;
    }
    blockController.Setup(gm, i, *cachedTransform, hp);
    // A recycled block is already listed; a second entry would break the rule that blocks[i]
    // stands at place i.
    if (std::find(blocks.begin(), blocks.end(), &blockController) == blocks.end())
        blocks.push_back(&blockController);
}

void BlocksMaker::EnsureLowHealthBlock(BlockHealth& blockHealth) {
    // Highs are never below the base, so a row without a low block gets one block at the base.
    if (!lowValueUsed && !blocks.empty()) {
        int index = platform::Random::Range(0, static_cast<int>(blocks.size()));
        blocks[static_cast<size_t>(index)]->SetMaxHealth(blockHealth.BaseValue());
    }
    lowValueUsed = false;
}

void BlocksMaker::SelfUpdate() {
    if (!Enabled()) return;
    cachedTransform->Translate({0, gameManager->ScrollSpeed() * platform::Time::DeltaTime(), 0});
    if (cachedTransform->localPosition.y < cachedBottomLeftScreenWorldCoords.y) RowReset(true);
}

void BlocksMaker::RowReset(bool resetPosition) {
    BlockHealth health = gameManager->GetProgressiveBlockHealth();
    Reposition();
    // Adding a fixed jump keeps the overshoot, and with it the spacing between rows: with the line
    // at -5.5, a row at -5.52 goes to 6.48.
    if (resetPosition) cachedTransform->Translate({0, kRecycleJump, 0});
    for (int i = 0; i < gameManager->CurrentNrBlocks(); ++i) {
        // Places beyond the blocks listed so far, as after a widening, take spares before new
        // blocks are made.
        BlockController& block =
            static_cast<size_t>(i) < blocks.size() ? *blocks[static_cast<size_t>(i)] : CreateBlock();
        SetupBlocks(*gameManager, block, health, i);
    }
    EnsureLowHealthBlock(health);
}

void BlocksMaker::OnScreenSizeChange() {
    UpdateRecycleLine();
    // A row in view keeps its old layout until it recycles, when RowReset reads the new count and
    // width.
    if (!IsVisible()) RowReset(false);
}

bool BlocksMaker::IsVisible() const {
    // The local position is passed as a world position, which holds only while rows have no
    // parent.
    Vec3 v = cachedCamera->WorldToViewportPoint(cachedTransform->localPosition);
    return v.y < 1.01f && v.x < 1.01f && static_cast<double>(v.x) > -0.1 && static_cast<double>(v.y) > -0.1;
}
