// The ranked list as the game reads it from the score server: any text gives a list or none, and a
// list that reads writes back to a text that reads as the same list.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "online/score.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<ScoresContainer> list = ScoresContainerFromJson(text);
    if (!list) return 0;
    // A value that is not finite is written as 0, so the list is compared after one trip.
    const std::string written = ToJson(*list);
    std::optional<ScoresContainer> again = ScoresContainerFromJson(written);
    FUZZ_CHECK(again.has_value(), "what the writer writes, the reader reads");
    FUZZ_CHECK(again->scores.size() == list->scores.size(), "no entry is lost");
    for (size_t i = 0; i < list->scores.size(); ++i) {
        FUZZ_CHECK(again->scores[i].id == list->scores[i].id && again->scores[i].name == list->scores[i].name,
                   "ids and names survive writing and reading");
    }
    FUZZ_CHECK(ToJson(*again) == written, "writing is stable");
    return 0;
}
