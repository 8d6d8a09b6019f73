// The record of the last interstitial or banner counted as shown, kept by the save-data store under
// the name "admob.dat" (file admob.dat.dat), so the delay between ads holds across restarts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json.h"

class AdmobData {
  public:
    int64_t lastViewAdDateTicks = 0;  // UTC ticks (100 ns since year 1); 0 in a fresh record

    template <typename Field>
    void JsonFields(Field& field) {
        field("lastViewAdDateTicks", lastViewAdDateTicks);
    }
};

inline std::string ToJsonText(const AdmobData& record) { return platform::json::WriteRecord(record); }
inline bool FromJsonText(std::string_view text, AdmobData& record, std::string& error) {
    return platform::json::ReadRecord(text, record, error);
}
