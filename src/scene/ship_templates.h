// The three selectable ships and their bullets, with every authored value of the ship and its guns.
//
// Ship 0: a ShipController with one main gun. Ship 1: a DoubleCannonShipController with two main
// guns. Ship 2: a ShipController whose main gun is a PingPongGunController. Each has two extra guns
// angled outwards that fire only under a multi-shot power, a glow outline (inactive) and a power-name
// label (inactive), and a ShipWreck that shows its explosion. The ship component and all guns start
// disabled: the game's StartGame enables them.
//
// The ship chooser instantiates each template once and hands the chosen ship's object to
// GameManager::SetSelectedShip, which sets it up and shows it.
#pragma once

#include "platform/math.h"
#include "platform/scene.h"

namespace ship_tuning {

// Where a ship template places its root (near the bottom of the opening view, half-height 3).
inline constexpr platform::Vec3 shipStartPosition{0, -2.2f, 0};
// ShipController::movementSpeed, world units per second.
inline constexpr float movementSpeed = 12;
// The hull's drawn size, and the ship's sensor box (a little inside the hull's outline).
inline constexpr float hullSize = 0.75f;
inline constexpr platform::Vec2 shipBodySize{0.45f, 0.4f};

// Every gun: GunController::fireRate (replaced by the ship's rate), startSpeed, startLifetime (replaced
// once the view has widened) and maxDeltaSoundTime.
inline constexpr float fireRate = 1;
inline constexpr float startSpeed = 9;
inline constexpr float startLifetime = 0.6f;  // about from the gun to the top of the opening view
inline constexpr float maxDeltaSoundTime = 0.1f;
// The extra guns, in pairs mirrored left and right: pair k points extraGunAngles[k] degrees outwards
// from straight up, and sits extraGunStep further out along the wings than the pair before.
inline constexpr float extraGunAngles[] = {5, 10, 15, 20, 25};
inline constexpr float extraGunStep = 0.05f;
// Ship 1's main guns sit this far left and right of its centre, a little more than half a block's width
// of the full field: each fires up a lane of its own, so the ship works two neighbouring columns at
// once, and its centre, which passes through the gap, sits between them.
inline constexpr float twinGunSpread = 0.47f;
// PingPongGunController::left / right of ship 2.
inline constexpr platform::Vec3 pingPongLeft{-0.12f, 0, 0};
inline constexpr platform::Vec3 pingPongRight{0.12f, 0, 0};

// The bullet: its drawn capsule and its sensor box. Bullets are moved by teleporting steps, so the
// box is a streak that reaches back along the path: with blocks 0.8 tall (field tuning), a box
// 0.4 tall meets a block on every step shorter than 1.2 units. At 9 units per second against a
// field scrolling 1.2 units per second, the longest frame (0.1 s) closes 1.02 units.
inline constexpr platform::Vec2 bulletSpriteSize{0.09f, 0.28f};
inline constexpr platform::Vec2 bulletBodySize{0.1f, 0.4f};
inline constexpr platform::Vec2 bulletBodyOffset{0, -0.1f};

// Draw order: bullets under the ship, the glow behind the hull, the label on top.
inline constexpr int bulletSortingOrder = 5;
inline constexpr int glowSortingOrder = 9;
inline constexpr int shipSortingOrder = 10;
inline constexpr int labelSortingOrder = 30;

// The ship's explosion, shown by its ShipWreck: sparks (count, seconds, speed range, size, spread) drawn
// over the field.
inline constexpr int wreckSparks = 40;
inline constexpr float wreckLifetime = 0.9f;
inline constexpr float wreckSpeedMin = 1.5f;
inline constexpr float wreckSpeedMax = 5.0f;
inline constexpr float wreckSparkSize = 0.24f;
inline constexpr float wreckRadius = 0.2f;
inline constexpr int wreckSortingOrder = 31;

// The power-name label: above the ship, moving with it.
inline constexpr platform::Vec3 labelPosition{0, 0.78f, 0};
inline constexpr float labelCharacterSize = 0.42f;

}  // namespace ship_tuning

// The number of selectable ships (3).
int ShipTemplateCount();
// The template of ship index (0 .. ShipTemplateCount() - 1). Its root carries the ship's
// SpriteRenderer, its dynamic sensor Collider2D and its ShipController; its children are the guns
// ("Gun", "Gun Left", "Gun Right"; ship 1: "Gun Left Main", "Gun Right Main" first), "Glow Outline"
// and "Power Up Text". Its bullets are made by the guns' pools at the scene's top level.
platform::Template ShipTemplate(int index);
