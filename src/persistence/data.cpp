#include "persistence/data.h"

#include <algorithm>

#include "platform/json.h"
#include "platform/log.h"

namespace TALMO {

platform::json::Value ShipFlagsField::ToJson() const { return platform::json::ToValue(flags); }

bool ShipFlagsField::FromJson(const platform::json::Value& value) {
    if (!value.IsArray()) return false;
    const auto& items = value.Items();
    if (!std::all_of(items.begin(), items.end(), [](const auto& item) { return item.IsBool(); }))
        return false;
    for (size_t i = 0; i < std::min(items.size(), flags.size()); ++i) flags[i] = items[i].AsBool();
    if (items.size() != flags.size())
        platform::Log::Warning("The save record lists " + std::to_string(items.size()) +
                               " ship flags where the game has " + std::to_string(flags.size()) +
                               "; the flags of the ships it has are kept");
    return true;
}

std::string ToJsonText(const Data& record) { return platform::json::WriteRecord(record); }

bool FromJsonText(std::string_view text, Data& record, std::string& error) {
    return platform::json::ReadRecord(text, record, error);
}

}  // namespace TALMO
