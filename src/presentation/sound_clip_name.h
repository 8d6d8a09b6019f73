// The names by which the game asks for a sound effect.
#pragma once

#include <cstdint>

enum class SoundClipName : int32_t {
    Shoot = 0,         // a gun fires
    BlockExplode = 1,  // a block dies
    ShipExplode = 2,   // the ship is destroyed
    Click = 3,         // a UI button is pressed
    PowerUp = 4,       // the ship takes a pickup
    None = 5,          // no clip; StopMusic(None) stops every looping sound
};

// Number of names, None included.
inline constexpr int SoundClipNameCount = 6;
