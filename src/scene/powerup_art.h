// The power-up icons, drawn in code: a dark round badge with a rim and a symbol in the power's colour.
#pragma once

#include <vector>

#include "platform/renderer.h"

namespace art {

// Damage: an orange-red burst.
platform::Sprite DamageIcon(float worldSize);
// FireRate: a yellow lightning bolt.
platform::Sprite FireRateIcon(float worldSize);
// MultiShot: three blue arrows fanned out.
platform::Sprite MultiShotIcon(float worldSize);
// The three icons in icon-index order (Damage 0, FireRate 1, MultiShot 2), for GameManager::powerUPIcons.
// The pictures are painted once per run and shared.
std::vector<platform::Sprite> PowerUpIcons(float worldSize);

}  // namespace art
