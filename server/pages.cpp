/*
 * Builds the public score page as one HTML string. RenderHallOfFame walks the list in the order it
 * is given and takes a row's rank from its position, so the caller must pass the best entry first.
 * Names and the product name go through EscapeHtml and values through GroupedNumber before they
 * join the markup. The functions keep no state between calls.
 */
#include "pages.h"

#include <cmath>
#include <cstdint>

namespace scores {

// Works in a single pass, so the ampersand of an inserted entity is not escaped a second time. The
// five characters are ASCII, so the bytes of longer UTF-8 sequences pass through unchanged.
std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string GroupedNumber(double value) {
    // NaN, infinities and negative values are shown as 0, since converting them to an unsigned
    // integer would be undefined.
    if (!std::isfinite(value) || value < 0) value = 0;
    // The cap of 1.8e19 lies just under 2^64 (about 1.845e19), so the cast stays in range for very
    // large values.
    const auto whole = static_cast<uint64_t>(std::floor(std::min(value, 1.8e19)));
    const std::string digits = std::to_string(whole);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever the digits left are a multiple of three. For 1234567 that
        // is at i = 1 (six left) and i = 4 (three left); i > 0 keeps one from leading a number
        // such as 123456.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += "\u202f";
        out += digits[i];
    }
    return out;
}

std::string RenderHallOfFame(const ScoresContainer& list, std::string_view productName) {
    // Escaped once here because the same text goes into both the title element and the heading.
    const std::string title = EscapeHtml(productName) + " \u2014 Hall of fame";
    std::string page;
    page.reserve(1024 + list.scores.size() * 160);
    page += R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta http-equiv="refresh" content="30">
<title>)";
    page += title;
    page += R"(</title>
<style>
:root { color-scheme: dark; }
body { margin: 0; background: #14162b; color: #eef0ff; font: 18px/1.4 system-ui, "DejaVu Sans", sans-serif; }
main { max-width: 34rem; margin: 0 auto; padding: 1.2rem 0.8rem 2rem; }
h1 { font-size: 1.6rem; margin: 0.2rem 0 1rem; text-align: center; letter-spacing: 0.02em; }
ol { list-style: none; margin: 0; padding: 0; }
li { display: flex; flex-wrap: wrap; align-items: center; gap: 0.3rem 0.7rem; padding: 0.55rem 0.8rem;
     margin: 0.3rem 0; background: #22264a; border-radius: 0.6rem; }
.rank { flex: 0 0 2.2rem; height: 2.2rem; border-radius: 50%; display: flex; align-items: center;
        justify-content: center; font-weight: 700; background: #333866; }
.name { flex: 1 1 9rem; min-width: 0; overflow-wrap: anywhere; }
.value { margin-left: auto; font-weight: 700; font-variant-numeric: tabular-nums; white-space: nowrap; }
li.gold .rank { background: #f2c230; color: #2a2000; }
li.silver .rank { background: #c9ced8; color: #1e2230; }
li.bronze .rank { background: #cd7f45; color: #2a1200; }
li.gold { box-shadow: inset 0 0 0 2px #f2c230; }
.empty { text-align: center; color: #a9adcf; }
</style>
</head>
<body>
<main>
<h1>)";
    page += title;
    page += "</h1>\n";
    if (list.scores.empty()) {
        page += "<p class=\"empty\">No scores yet: play a game and be the first.</p>\n";
    } else {
        page += "<ol>\n";
        static const char* medals[] = {" class=\"gold\"", " class=\"silver\"", " class=\"bronze\""};
        for (size_t i = 0; i < list.scores.size(); ++i) {
            const Score& s = list.scores[i];
            page += "<li";
            // Ranks 1 to 3 get a medal class; the bound also keeps the index inside the
            // three-element array.
            if (i < 3) page += medals[i];
            page += "><span class=\"rank\">" + std::to_string(i + 1) + "</span><span class=\"name\">" +
                    EscapeHtml(s.name) + "</span><span class=\"value\">" + GroupedNumber(s.value) +
                    "</span></li>\n";
        }
        page += "</ol>\n";
    }
    page += "</main>\n</body>\n</html>\n";
    return page;
}

}  // namespace scores
