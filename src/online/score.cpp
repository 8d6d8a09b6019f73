#include "online/score.h"

#include <nlohmann/json.hpp>

namespace {
using Json = nlohmann::ordered_json;

Json ToObject(const Score& score) {
    Json j = Json::object();
    j["id"] = score.id;
    j["name"] = score.name;
    j["value"] = score.value;
    return j;
}

std::string Dump(const Json& j) {
    // Text that is not valid UTF-8 is written with replacement characters rather than refused.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Score> FromObject(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    auto id = j.find("id"), name = j.find("name"), value = j.find("value");
    if (id == j.end() || name == j.end() || value == j.end()) return std::nullopt;
    if (!id->is_string() || !name->is_string() || !value->is_number()) return std::nullopt;
    return Score{id->get<std::string>(), name->get<std::string>(), value->get<double>()};
}

std::optional<Json> Parse(std::string_view text) {
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}
}  // namespace

std::string ToJson(const Score& score) { return Dump(ToObject(score)); }

std::string ToJson(const ScoresContainer& container) {
    Json list = Json::array();
    for (const Score& score : container.scores) list.push_back(ToObject(score));
    Json j = Json::object();
    j["scores"] = std::move(list);
    return Dump(j);
}

std::optional<Score> ScoreFromJson(std::string_view text) {
    auto j = Parse(text);
    return j ? FromObject(*j) : std::nullopt;
}

std::optional<ScoresContainer> ScoresContainerFromJson(std::string_view text) {
    auto j = Parse(text);
    if (!j || !j->is_object()) return std::nullopt;
    auto scores = j->find("scores");
    if (scores == j->end() || !scores->is_array()) return std::nullopt;
    ScoresContainer container;
    container.scores.reserve(scores->size());
    for (const Json& element : *scores) {
        auto score = FromObject(element);
        if (!score) return std::nullopt;
        container.scores.push_back(std::move(*score));
    }
    return container;
}
