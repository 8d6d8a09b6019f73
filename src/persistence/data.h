// The save record: everything the game remembers between runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::json {
class Value;
}

namespace TALMO {

// The stored ship flags as the record reads them: a list of flags of any length is read as far as it
// goes (the flags of ships the game does not have are dropped; ships the list lacks keep their
// flag), so a record written with another number of ships keeps everything else it holds. Anything
// but a list of flags does not fit.
struct ShipFlagsField {
    std::array<bool, 3>& flags;
    platform::json::Value ToJson() const;
    bool FromJson(const platform::json::Value& value);
};

// Stored as one JSON object whose keys are these field names, in this order.
class Data {
  public:
    double HighScore = 0;            // best score ever reached
    double UpgradePoints = 0;        // points available for upgrades
    uint16_t PowerUpgradeLevel = 1;  // damage upgrade level
    uint16_t SpeedUpgradeLevel = 1;  // fire-rate upgrade level
    bool FirstRun = true;            // true until the first game has ended
    bool Sound = true;               // sound is on
    bool BlockDieParticles = true;   // blocks burst into particles when they die
    bool BlockDiePostFX = true;      // the screen ripple effect is on
    bool rateItNever = false;        // the player has gone to rate the game
    int32_t gamesPlayed = 0;         // finished games
    std::array<bool, 3> unlockedShips{true, false, false};
    uint8_t selectedShip = 0;              // index of the chosen ship
    int64_t timeTicksFromLastAdShown = 0;  // UTC ticks (100 ns since year 1) of the last video ad
    std::string userId;                    // the player's identity on the score server (a GUID text)

    // The fields as stored, in order (platform/json.h).
    template <typename Field>
    void JsonFields(Field& field) {
        field("HighScore", HighScore);
        field("UpgradePoints", UpgradePoints);
        field("PowerUpgradeLevel", PowerUpgradeLevel);
        field("SpeedUpgradeLevel", SpeedUpgradeLevel);
        field("FirstRun", FirstRun);
        field("Sound", Sound);
        field("BlockDieParticles", BlockDieParticles);
        field("BlockDiePostFX", BlockDiePostFX);
        field("rateItNever", rateItNever);
        field("gamesPlayed", gamesPlayed);
        ShipFlagsField ships{unlockedShips};
        field("unlockedShips", ships);
        field("selectedShip", selectedShip);
        field("timeTicksFromLastAdShown", timeTicksFromLastAdShown);
        field("userId", userId);
    }
};

// The JSON text of a record: one compact object, the fields above as keys in their order, plain ASCII
// (other characters of userId are written as \u escapes).
std::string ToJsonText(const Data& record);
// Reads a JSON text into record: a key that is missing keeps the record's value, a key the record
// lacks is ignored. False (with the reason in error) when the text is not a JSON object, or a value
// has the wrong type or does not fit its field; record may then be partly filled.
bool FromJsonText(std::string_view text, Data& record, std::string& error);

}  // namespace TALMO
