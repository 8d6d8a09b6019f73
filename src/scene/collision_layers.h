// Category and mask bits of every collider in the game. Two colliders pair when each one's category
// is in the other's mask:
//   blocks  pair with bullets and the ship;
//   bullets pair with blocks only (never with each other, the ship or pickups);
//   the ship pairs with blocks and pickups;
//   pickups pair with the ship only.
#pragma once

#include <cstdint>

#include "platform/physics2d.h"

namespace layers {

inline constexpr uint16_t kBlock = 0x0002;
inline constexpr uint16_t kBullet = 0x0004;
inline constexpr uint16_t kShip = 0x0008;
inline constexpr uint16_t kPickup = 0x0010;

inline constexpr uint16_t kBlockMask = kBullet | kShip;
inline constexpr uint16_t kBulletMask = kBlock;
inline constexpr uint16_t kShipMask = kBlock | kPickup;
inline constexpr uint16_t kPickupMask = kShip;

// Whether colliders with these bits report contacts with each other (Box2D's default filter).
constexpr bool Pairs(uint16_t categoryA, uint16_t maskA, uint16_t categoryB, uint16_t maskB) {
    return (categoryA & maskB) != 0 && (categoryB & maskA) != 0;
}

static_assert(Pairs(kBlock, kBlockMask, kBullet, kBulletMask));
static_assert(Pairs(kBlock, kBlockMask, kShip, kShipMask));
static_assert(Pairs(kPickup, kPickupMask, kShip, kShipMask));
static_assert(!Pairs(kBullet, kBulletMask, kBullet, kBulletMask));
static_assert(!Pairs(kBullet, kBulletMask, kShip, kShipMask));
static_assert(!Pairs(kBullet, kBulletMask, kPickup, kPickupMask));
static_assert(!Pairs(kBlock, kBlockMask, kPickup, kPickupMask));
static_assert(!Pairs(kBlock, kBlockMask, kBlock, kBlockMask));

// Gives object a sensor box on a layer (category and mask), sized at scale 1.
inline platform::Collider2D& AddSensorBox(platform::GameObject& object, platform::BodyType type,
                                          uint16_t category, uint16_t mask, platform::Vec2 size,
                                          platform::Vec2 offset = {}) {
    auto& collider = object.AddComponent<platform::Collider2D>();
    collider.shape = platform::ColliderShape::Box;
    collider.size = size;
    collider.offset = offset;
    collider.bodyType = type;
    collider.isSensor = true;
    collider.categoryBits = category;
    collider.maskBits = mask;
    return collider;
}

// Gives object a sensor circle on a layer, its radius at scale 1.
inline platform::Collider2D& AddSensorCircle(platform::GameObject& object, platform::BodyType type,
                                             uint16_t category, uint16_t mask, float radius) {
    auto& collider = AddSensorBox(object, type, category, mask, {1, 1});
    collider.shape = platform::ColliderShape::Circle;
    collider.radius = radius;
    return collider;
}

}  // namespace layers
