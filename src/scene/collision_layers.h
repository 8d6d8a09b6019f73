// Collision categories of the scene's bodies, and which ones pair. Bullets never pair with each
// other; pickups pair with the ship only.
#pragma once

#include <cstdint>

namespace layers {

inline constexpr uint16_t kBlock = 0x0002;
inline constexpr uint16_t kBullet = 0x0004;
inline constexpr uint16_t kShip = 0x0008;
inline constexpr uint16_t kPickup = 0x0010;

}  // namespace layers
