// The JSON reader on any text: it gives a value or a reason, and what it gives writes back to a text
// that reads as the same value.
#include "platform/json.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<platform::json::Value> value = platform::json::Parse(text, error);
    if (!value) {
        FUZZ_CHECK(!error.empty(), "a refused text says why");
        return 0;
    }
    const std::string written = platform::json::ToText(*value);
    std::optional<platform::json::Value> again = platform::json::Parse(written, error);
    FUZZ_CHECK(again.has_value(), "what the writer writes, the reader reads");
    FUZZ_CHECK(*again == *value, "a value survives writing and reading");
    FUZZ_CHECK(platform::json::ToText(*again) == written, "writing is stable");
    return 0;
}
