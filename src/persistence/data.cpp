#include "persistence/data.h"

#include "platform/json.h"

namespace TALMO {

std::string ToJsonText(const Data& record) { return platform::json::WriteRecord(record); }

bool FromJsonText(std::string_view text, Data& record, std::string& error) {
    return platform::json::ReadRecord(text, record, error);
}

}  // namespace TALMO
