#include "persistence/data.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace TALMO {
namespace {

using Json = nlohmann::ordered_json;

// The readers keep the field when the key is absent, and throw when the value does not fit it, so a
// damaged record is refused as a whole rather than read as something it never held.
struct TypeMismatch {
    std::string key;
};

template <typename Int>
void ReadInteger(const Json& object, const char* key, Int& field) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (it->is_number_unsigned()) {
        auto v = it->get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<Int>::max())) throw TypeMismatch{key};
        field = static_cast<Int>(v);
    } else if (it->is_number_integer()) {
        auto v = it->get<int64_t>();
        if (v < static_cast<int64_t>(std::numeric_limits<Int>::min()) ||
            (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<Int>::max())))
            throw TypeMismatch{key};
        field = static_cast<Int>(v);
    } else {
        throw TypeMismatch{key};
    }
}

void ReadNumber(const Json& object, const char* key, double& field) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (!it->is_number()) throw TypeMismatch{key};
    field = it->get<double>();
}

void ReadFlagValue(const Json& value, const char* key, bool& field) {
    if (!value.is_boolean()) throw TypeMismatch{key};
    field = value.get<bool>();
}

void ReadFlag(const Json& object, const char* key, bool& field) {
    if (auto it = object.find(key); it != object.end()) ReadFlagValue(*it, key, field);
}

void ReadText(const Json& object, const char* key, std::string& field) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (!it->is_string()) throw TypeMismatch{key};
    field = it->get<std::string>();
}

template <size_t N>
void ReadFlags(const Json& object, const char* key, std::array<bool, N>& field) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (!it->is_array() || it->size() != N) throw TypeMismatch{key};
    std::array<bool, N> flags{};
    for (size_t i = 0; i < N; ++i) ReadFlagValue((*it)[i], key, flags[i]);
    field = flags;
}

}  // namespace

std::string ToJsonText(const Data& record) {
    Json j = Json::object();
    j["HighScore"] = record.HighScore;
    j["UpgradePoints"] = record.UpgradePoints;
    j["PowerUpgradeLevel"] = record.PowerUpgradeLevel;
    j["SpeedUpgradeLevel"] = record.SpeedUpgradeLevel;
    j["FirstRun"] = record.FirstRun;
    j["Sound"] = record.Sound;
    j["BlockDieParticles"] = record.BlockDieParticles;
    j["BlockDiePostFX"] = record.BlockDiePostFX;
    j["rateItNever"] = record.rateItNever;
    j["gamesPlayed"] = record.gamesPlayed;
    j["unlockedShips"] = record.unlockedShips;
    j["selectedShip"] = record.selectedShip;
    j["timeTicksFromLastAdShown"] = record.timeTicksFromLastAdShown;
    j["userId"] = record.userId;
    // ASCII only; a userId that is not valid UTF-8 is written with replacement characters.
    return j.dump(-1, ' ', true, Json::error_handler_t::replace);
}

bool FromJsonText(std::string_view text, Data& record, std::string& error) {
    try {
        const Json j = Json::parse(text);
        if (!j.is_object()) {
            error = "the text is not a JSON object";
            return false;
        }
        ReadNumber(j, "HighScore", record.HighScore);
        ReadNumber(j, "UpgradePoints", record.UpgradePoints);
        ReadInteger(j, "PowerUpgradeLevel", record.PowerUpgradeLevel);
        ReadInteger(j, "SpeedUpgradeLevel", record.SpeedUpgradeLevel);
        ReadFlag(j, "FirstRun", record.FirstRun);
        ReadFlag(j, "Sound", record.Sound);
        ReadFlag(j, "BlockDieParticles", record.BlockDieParticles);
        ReadFlag(j, "BlockDiePostFX", record.BlockDiePostFX);
        ReadFlag(j, "rateItNever", record.rateItNever);
        ReadInteger(j, "gamesPlayed", record.gamesPlayed);
        ReadFlags(j, "unlockedShips", record.unlockedShips);
        ReadInteger(j, "selectedShip", record.selectedShip);
        ReadInteger(j, "timeTicksFromLastAdShown", record.timeTicksFromLastAdShown);
        ReadText(j, "userId", record.userId);
        return true;
    } catch (const Json::exception& e) {
        error = e.what();
    } catch (const TypeMismatch& mismatch) {
        error = "the value of \"" + mismatch.key + "\" does not fit the field";
    }
    return false;
}

}  // namespace TALMO
