// The ships' pictures, drawn in code: three hulls, the glow outline that rings each hull while a power
// runs, and the bright capsule of a bullet.
#pragma once

#include "platform/renderer.h"

namespace art {

// The hull of ship style 0 (a teal dart), 1 (an orange twin-cannon) or 2 (a violet orb with a nose),
// worldSize wide and high. Painted once per style per run and shared.
platform::Sprite ShipHull(int style, float worldSize);
// A white halo hugging the same hull's outline, for drawing behind it; tint it with the sprite colour.
// It is kGlowScale times the hull's size, so a hull of worldSize fits it centred.
platform::Sprite ShipGlow(int style, float worldSize);
inline constexpr float kGlowScale = 1.4f;
// A bullet: a capsule of the glow colour with a white-hot core towards its tip, worldWidth ×
// worldHeight. Painted anew on each call: make it once per template, not per bullet.
platform::Sprite BulletCapsule(float worldWidth, float worldHeight, platform::Color glow);

}  // namespace art
