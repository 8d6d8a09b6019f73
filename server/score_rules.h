// The rules of the hall of fame: what a valid entry is, and the ranked list of the best entries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "online/score.h"

namespace scores {

// The largest value an entry may carry: 2^53, the last whole number a double holds exactly.
inline constexpr double MaxValue = 9007199254740992.0;
// How many entries the ranked list holds.
inline constexpr size_t ListLength = 100;
// Longest name, in characters (Unicode code points).
inline constexpr size_t MaxNameLength = 16;

// True for 32 hexadecimal digits (either case) in groups of 8-4-4-4-12 joined by hyphens.
bool IsGuidText(std::string_view text);
// True for 1 to 16 characters of valid UTF-8 with no control character (C0, DEL or C1).
bool IsValidName(std::string_view text);
// Why the entry is refused, or the empty text when it is valid. A value of -0 is taken as 0.
std::string CheckScore(Score& score);

// An entry of the ranked list with the order of arrival of its value: among equal values the one
// reached earlier ranks first.
struct RankedScore {
    Score score;
    uint64_t seq = 0;
    std::string json;  // the entry's wire text, written by the Leaderboard when the entry comes in
};
// True when a ranks before b.
bool RanksBefore(const RankedScore& a, const RankedScore& b);

// The best ListLength entries, one per id, best first. Values only ever rise for an id, so the list
// can be kept from the improvements alone: an entry that once falls off never comes back by itself.
class Leaderboard {
  public:
    explicit Leaderboard(size_t capacity = ListLength) : capacity(capacity) {}

    // Replaces the list with entries (in any order; the best capacity of them are kept).
    void Reset(std::vector<RankedScore> entries);
    // Takes an improvement the store has accepted: the id's entry gets the new name, value and seq.
    // An offer that is not better than the id's entry in the list is ignored. True when the list changed.
    bool Offer(const RankedScore& entry);

    const std::vector<RankedScore>& Entries() const { return entries; }
    ScoresContainer ToContainer() const;
    // The list's wire text, equal to ToJson(ToContainer()), joined from each entry's own text.
    std::string ToJson() const;

  private:
    size_t capacity;
    std::vector<RankedScore> entries;
};

}  // namespace scores
