#include "online/score.h"

#include "platform/json.h"

namespace json = platform::json;

// The fields in declaration order: the keys of the wire format.
template <typename Field>
void JsonFields(Field& field, Score& score) {
    field("id", score.id);
    field("name", score.name);
    field("value", score.value);
}
template <typename Field>
void JsonFields(Field& field, ScoresContainer& container) {
    field("scores", container.scores);
}

namespace {
// Every key present and of its type; the reader alone would keep the default for a missing key.
bool HasEveryKey(const json::Value& value) {
    if (!value.IsObject()) return false;
    const json::Value *id = value.Find("id"), *name = value.Find("name"), *number = value.Find("value");
    return id && id->IsString() && name && name->IsString() && number && number->IsNumber();
}
}  // namespace

std::string ToJson(const Score& score) { return json::WriteRecord(score); }

std::string ToJson(const ScoresContainer& container) { return json::WriteRecord(container); }

std::string ScoresContainerJson(const std::vector<std::string_view>& entryTexts) {
    size_t size = 16;
    for (std::string_view t : entryTexts) size += t.size() + 1;
    std::string text;
    text.reserve(size);
    text += "{\"scores\":[";
    for (size_t i = 0; i < entryTexts.size(); ++i) {
        if (i > 0) text += ',';
        text += entryTexts[i];
    }
    text += "]}";
    return text;
}

std::optional<Score> ScoreFromJson(std::string_view text) {
    std::string error;
    std::optional<json::Value> value = json::Parse(text, error);
    Score score;
    if (!value || !HasEveryKey(*value) || !json::FromValue(*value, score, error)) return std::nullopt;
    return score;
}

std::optional<ScoresContainer> ScoresContainerFromJson(std::string_view text) {
    std::string error;
    std::optional<json::Value> value = json::Parse(text, error);
    if (!value || !value->IsObject()) return std::nullopt;
    const json::Value* scores = value->Find("scores");
    if (!scores || !scores->IsArray()) return std::nullopt;
    for (const json::Value& item : scores->Items())
        if (!HasEveryKey(item)) return std::nullopt;
    ScoresContainer container;
    if (!json::FromValue(*value, container, error)) return std::nullopt;
    return container;
}
