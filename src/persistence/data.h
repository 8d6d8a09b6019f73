// The save record: everything the game remembers between runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace TALMO {

// Stored as one JSON object whose keys are these field names, in this order.
class Data {
public:
    double HighScore = 0;              // best score ever reached
    double UpgradePoints = 0;          // points available for upgrades
    uint16_t PowerUpgradeLevel = 1;    // damage upgrade level
    uint16_t SpeedUpgradeLevel = 1;    // fire-rate upgrade level
    bool FirstRun = true;              // true until the first game has ended
    bool Sound = true;                 // sound is on
    bool BlockDieParticles = true;     // blocks burst into particles when they die
    bool BlockDiePostFX = true;        // the screen ripple effect is on
    bool rateItNever = false;          // the player has gone to rate the game
    int32_t gamesPlayed = 0;           // finished games
    std::array<bool, 3> unlockedShips{true, false, false};
    uint8_t selectedShip = 0;          // index of the chosen ship
    int64_t timeTicksFromLastAdShown = 0;  // UTC ticks (100 ns since year 1) of the last video ad
    std::string userId;                // the player's identity on the score server (a GUID text)
};

}  // namespace TALMO
