#include "online/score.h"

#include <algorithm>
#include <cmath>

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

namespace {
// The name made fit to show: control characters (C0, DEL, C1) as spaces, cut to kMaxShownNameLength
// code points. The text is UTF-8 (the JSON reader refuses anything else).
std::string ShownName(const std::string& name) {
    std::string out;
    out.reserve(std::min(name.size(), kMaxShownNameLength * 4));
    size_t characters = 0;
    size_t cut = 0;  // the size of out once it held all but the last three characters that fit
    for (size_t i = 0; i < name.size();) {
        const auto lead = static_cast<unsigned char>(name[i]);
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        length = std::min(length, name.size() - i);
        if (characters == kMaxShownNameLength - 3) cut = out.size();
        if (characters == kMaxShownNameLength) {  // one too many: the end gives way to "..."
            out.resize(cut);
            out += "...";
            return out;
        }
        const bool control = lead < 0x20 || lead == 0x7F ||
                             (lead == 0xC2 && length == 2 && static_cast<unsigned char>(name[i + 1]) < 0xA0);
        if (control)
            out.push_back(' ');
        else
            out.append(name, i, length);
        i += length;
        ++characters;
    }
    return out;
}
}  // namespace

std::optional<ScoresContainer> ReadScoreList(std::string_view text) {
    std::string error;
    std::optional<json::Value> value = json::Parse(text, error);
    if (!value || !value->IsObject()) return std::nullopt;
    const json::Value* scores = value->Find("scores");
    if (!scores || !scores->IsArray()) return std::nullopt;
    ScoresContainer list;
    list.scores.reserve(std::min(scores->Items().size(), kMaxShownScores));
    for (const json::Value& item : scores->Items()) {
        if (list.scores.size() == kMaxShownScores) break;
        if (!HasEveryKey(item)) continue;
        const double number = item.Find("value")->AsDouble();
        if (!std::isfinite(number) || std::fabs(number) > kMaxShownValue) continue;
        list.scores.push_back(
            {item.Find("id")->AsString(), ShownName(item.Find("name")->AsString()), number});
    }
    return list;
}
