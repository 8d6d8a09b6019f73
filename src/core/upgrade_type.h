// What an upgrade buys: fire rate is stored as SpeedUpgradeLevel, damage as PowerUpgradeLevel.
#pragma once

enum class UpgradeType { NONE = 0, FIRERATE = 1, DAMAGE = 2 };
