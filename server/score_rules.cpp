/*
 * Checks incoming entries and keeps the ranked list in memory. CheckScore combines the id, name
 * and value tests and may adjust the value. RanksBefore is the one ordering that Reset and Offer
 * share, and Offer's binary search depends on the list staying sorted by it. The wire text of an
 * entry is made when it enters the list, so ToJson only has to join the pieces.
 */
#include "score_rules.h"

#include <algorithm>
#include <cmath>

namespace scores {

bool IsGuidText(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

// Decodes the UTF-8 by hand and counts code points, not bytes, so sixteen four-byte characters (64
// bytes) still pass.
bool IsValidName(std::string_view text) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        uint32_t code;
        size_t length;
        if (lead < 0x80) {
            code = lead, length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            code = lead & 0x1F, length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            code = lead & 0x0F, length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            code = lead & 0x07, length = 4;
        } else {
            return false;  // a continuation byte, an overlong lead or past U+10FFFF
        }
        // Must come before the continuation bytes are read, or a name cut off inside a character
        // would be read past its end.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 41 =
            // 233, which is U+00E9.
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past the last one.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;
        i += length;
        if (++characters > MaxNameLength) return false;
    }
    return characters >= 1;
}

std::string CheckScore(Score& score) {
    if (!IsGuidText(score.id)) return "id is not a GUID";
    if (!IsValidName(score.name)) return "name must be 1 to 16 characters with no control character";
    // The finite test is needed for NaN, which would slip through both comparisons.
    if (!std::isfinite(score.value) || score.value < 0 || score.value > MaxValue)
        return "value must be a number from 0 to 2^53";
    score.value += 0.0;  // -0 becomes 0
    return {};
}

// Equal value and seq give false both ways, as std::sort requires of its comparison.
bool RanksBefore(const RankedScore& a, const RankedScore& b) {
    if (a.score.value != b.score.value) return a.score.value > b.score.value;
    return a.seq < b.seq;
}

void Leaderboard::Reset(std::vector<RankedScore> list) {
    std::sort(list.begin(), list.end(), RanksBefore);
    if (list.size() > capacity) list.resize(capacity);
    // Done after the cut, so no text is made for entries that are dropped.
    for (RankedScore& e : list) e.json = ::ToJson(e.score);
    entries = std::move(list);
}

bool Leaderboard::Offer(const RankedScore& entry) {
    auto same = std::find_if(entries.begin(), entries.end(),
                             [&](const RankedScore& e) { return e.score.id == entry.score.id; });
    if (same != entries.end()) {
        // An equal value is refused too, so the id keeps its earlier arrival and its old name.
        if (!(entry.score.value > same->score.value)) return false;
        entries.erase(same);
    } else if (entries.size() >= capacity && !RanksBefore(entry, entries.back())) {
        return false;
    }
    // The old entry is already gone, so the id appears once. With capacity 3 and values 900, 700,
    // 500, a new id with 600 goes in third and the 500 is popped below.
    auto placed = entries.insert(std::upper_bound(entries.begin(), entries.end(), entry, RanksBefore), entry);
    placed->json = ::ToJson(placed->score);
    if (entries.size() > capacity) entries.pop_back();
    return true;
}

std::string Leaderboard::ToJson() const {
    // The views point into the entries' own strings, which stay unchanged until the join is done.
    std::vector<std::string_view> texts;
    texts.reserve(entries.size());
    for (const RankedScore& e : entries) texts.push_back(e.json);
    return ScoresContainerJson(texts);
}

ScoresContainer Leaderboard::ToContainer() const {
    ScoresContainer container;
    container.scores.reserve(entries.size());
    for (const RankedScore& e : entries) container.scores.push_back(e.score);
    return container;
}

}  // namespace scores
