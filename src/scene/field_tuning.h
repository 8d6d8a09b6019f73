// Every authored value of the field of blocks, in one place: the rows and their heights, the scroll
// speed, the blocks per row, the difficulty over the stage clock, the size of the blocks' numbers, the
// camera, and the look of the blocks and their explosions.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/curve.h"
#include "platform/math.h"

class GameManager;

namespace field_tuning {

// The camera: authored half-height, and the half-height after the widening (cameraFieldSize).
inline constexpr float cameraOrthographicSize = 3;
inline constexpr float cameraFieldSize = 4;
inline constexpr platform::Vec3 cameraPosition{0, 0, -10};

// Rows: a recycled row jumps 12 units, so rows spread evenly over that cycle form a regular stream.
// The first row starts just above the top of the opening view (y = 3). Five rows leave 2.4 units from
// one row to the next: about a unit of free height between two rows, in which the ship can change
// lanes, once a row has passed it, before the next one reaches it.
inline constexpr float rowCycle = 12;
inline constexpr int rowCount = 5;
inline constexpr float rowSpacing = rowCycle / rowCount;
inline constexpr float firstRowHeight = 3.5f;
constexpr float RowHeight(int row) { return firstRowHeight + rowSpacing * static_cast<float>(row); }
// RowHeight of every row, in tick order.
std::vector<float> RowHeights();

// World units per second; negative moves the field down. A row passes the ship every 1.85 seconds, and
// with a pickup drawn for each row pass (30 % shown) a power comes along about every 6 seconds, a
// little more than a power runs: the powers are the better part of a young ship's score. Between
// two rows the ship has about three quarters of a second in which it can change lanes.
inline constexpr float scrollSpeed = -1.3f;
// Blocks per row during the opening (the game manager makes it 5 after 30 seconds).
inline constexpr int32_t activeBlocks = 4;

// Base block health = the ship's base DPS × difficulty factor × this. With 1 the factor reads as
// "seconds of the ship's fire a base block takes", which is what the block colours measure (gold at
// 1, green at 2, orange at 3-4, red beyond). The hub's default of 500 would make every block need
// 500 seconds of fire (and always red), whatever the ship's upgrades.
inline constexpr int32_t progressiveBlockHealthMultiplier = 1;

// Stage seconds -> difficulty factor (truncated to a whole number by the game manager): 2 for the
// first 80 seconds (a base block takes two seconds of the ship's own fire, its weakest one under one),
// 3 from then, 5 at 102 seconds, 10 at 122 and 20 at ten minutes. The climb from 3 to 10 in forty
// seconds is the wall that ends most games: a block's health follows the ship's strength, so a
// stronger ship lasts no longer, and the wall makes every ship and level meet the same end at about
// the same time. Chosen with the headless bot (README, "Many games and the balance report"): a new
// record's first game lasts a little under two minutes.
platform::AnimationCurve DifficultyCurve();

// Width of a block's number in font units -> character size. Chosen so that numberWidth × size / 64
// (the number's width in world units) stays within numberMaxWorldWidth for every text up to
// "1000.00M" (358 font units), and short numbers are capped at numberMaxCharacterSize.
inline constexpr float numberMaxWorldWidth = 0.66f;
inline constexpr float numberMaxCharacterSize = 0.42f;
platform::AnimationCurve BlockTextSizeCurve();

// The block: its sprite's size at scale 1 (rows stretch its width to their share of the view).
inline constexpr platform::Vec2 blockSpriteSize{1.0f, 0.8f};
inline constexpr platform::Color blockNumberColor{1, 1, 1, 1};

// The wave of a dead block: lifetime, ring diameter at scale 1, and its curves over normalised age.
inline constexpr float waveDuration = 1.0f;
inline constexpr float waveDiameter = 1.0f;
platform::AnimationCurve WaveScaleOverLifetime();
platform::AnimationCurve WaveAlphaOverLifetime();

// The particle burst of a dead block.
inline constexpr int burstEmissionCount = 24;
inline constexpr float burstStartLifetime = 0.7f;
inline constexpr float burstSpeedMin = 1.2f;
inline constexpr float burstSpeedMax = 3.5f;
inline constexpr float burstStartSize = 0.2f;
inline constexpr float burstEmitterRadius = 0.15f;

// Effect instances made when the scene loads, so early deaths need not build any.
inline constexpr int prewarmedWaves = 8;
inline constexpr int prewarmedBursts = 8;

// Draw order: waves behind the blocks, then the blocks, their sheen and their numbers; the bursts
// fly over everything of the field, so a block's sparks also show over its neighbours.
inline constexpr int waveSortingOrder = -1;
inline constexpr int blockSortingOrder = 0;
inline constexpr int shineSortingOrder = 1;
inline constexpr int numberSortingOrder = 2;
inline constexpr int burstSortingOrder = 3;

// Puts the field's authored values on the game manager: scrollSpeed, activeBlocks, difficultyCurve,
// progressiveBlockHealthMultiplier, blockTextSizeCurve and cameraFieldSize.
void ApplyTo(GameManager& gameManager);

}  // namespace field_tuning
