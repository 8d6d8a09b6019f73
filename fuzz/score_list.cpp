// The ranked list as the game reads it from the score server: any text gives a list or none, and a
// list that reads writes back to a text that reads as the same list. What the hall of fame shows of it
// (ReadScoreList) is always within its bounds: few enough entries, short names free of control
// characters, finite values of a size a row can show.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "online/score.h"

namespace {
void CheckShown(const ScoresContainer& shown) {
    FUZZ_CHECK(shown.scores.size() <= kMaxShownScores, "at most kMaxShownScores entries are shown");
    for (const Score& s : shown.scores) {
        FUZZ_CHECK(std::isfinite(s.value) && std::fabs(s.value) <= kMaxShownValue, "values fit a row");
        size_t characters = 0;
        for (size_t i = 0; i < s.name.size(); ++i) {
            const auto c = static_cast<unsigned char>(s.name[i]);
            FUZZ_CHECK(c >= 0x20 && c != 0x7F, "no control character in a shown name");
            FUZZ_CHECK(
                !(c == 0xC2 && i + 1 < s.name.size() && static_cast<unsigned char>(s.name[i + 1]) < 0xA0),
                "no C1 control character in a shown name");
            if ((c & 0xC0) != 0x80) ++characters;
        }
        FUZZ_CHECK(characters <= kMaxShownNameLength, "shown names are cut to kMaxShownNameLength");
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<ScoresContainer> shown = ReadScoreList(text);
    if (shown) CheckShown(*shown);
    std::optional<ScoresContainer> list = ScoresContainerFromJson(text);
    if (!list) return 0;
    FUZZ_CHECK(shown.has_value(), "a list the strict reader takes is shown");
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
