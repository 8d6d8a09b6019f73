/*
 * Turns the content type and body of a POST into a checked score or the text of a refusal.
 * DecodeScorePost runs its steps in order and stops at the first that fails: content type, form
 * field, JSON, then the score's own check. FormField splits the raw body at "&" and "=" before
 * UrlDecode sees the pieces, so an encoded separator such as "%26" stays part of its name or
 * value. No state is kept between calls.
 */
#include "form.h"

#include <cctype>

#include "score_rules.h"

namespace scores {
namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}
}  // namespace

std::optional<std::string> UrlDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text: in "a%41" i is 1 and i + 2 is 3, below the
            // size 4; "a%4" is refused.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // "%41" gives 4 * 16 + 1 = 65, the byte "A".
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Scans to the end even after a match, to catch a duplicate. Every non-empty pair's name is
// decoded, but a value only when its name matches, so a bad "%" in another field's value does no
// harm.
std::optional<std::string> FormField(std::string_view body, std::string_view name) {
    std::optional<std::string> found;
    while (true) {
        const size_t end = body.find('&');
        std::string_view pair = body.substr(0, end);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            auto key = UrlDecode(pair.substr(0, eq));
            if (!key) return std::nullopt;
            if (*key == name) {
                if (found) return std::nullopt;  // two values: which one was meant is unknown
                // A name without "=" counts as present with an empty value.
                auto value =
                    UrlDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
                if (!value) return std::nullopt;
                found = std::move(*value);
            }
        }
        if (end == std::string_view::npos) break;
        body.remove_prefix(end + 1);
    }
    return found;
}

bool IsFormContentType(std::string_view contentType) {
    const std::string_view type = Trim(contentType.substr(0, contentType.find(';')));
    static constexpr std::string_view form = "application/x-www-form-urlencoded";
    if (type.size() != form.size()) return false;
    // The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined.
    for (size_t i = 0; i < form.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(type[i])) != form[i]) return false;
    return true;
}

PostedScore DecodeScorePost(std::string_view contentType, std::string_view body) {
    if (!IsFormContentType(contentType)) return {std::nullopt, "the body must be a URL-encoded form"};
    auto data = FormField(body, "data");
    if (!data) return {std::nullopt, "the form must hold one field \"data\""};
    auto score = ScoreFromJson(*data);
    if (!score) return {std::nullopt, "data must be the JSON of a score: id, name and value"};
    // An empty text from CheckScore means the score is accepted.
    if (std::string problem = CheckScore(*score); !problem.empty()) return {std::nullopt, problem};
    return {std::move(score), {}};
}

}  // namespace scores
