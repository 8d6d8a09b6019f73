#include "blocks/big_number.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>

namespace {

// |value| rounded to `decimals` places, the way the game shows numbers: the double is first taken
// to 15 significant digits (so 1.235, stored as 1.23499999..., counts as 1.235), then the shown
// digits are rounded half away from zero. A value that rounds to zero loses its minus sign.
std::string FormatFixed(double value, int decimals, char point) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";

    // "d.ddddddddddddddde±XX": 15 significant digits and the decimal exponent. Read by position,
    // so the C locale's decimal point does not matter.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    std::string digits(1, buffer[0]);
    digits.append(buffer + 2, 14);
    const int exponent = static_cast<int>(std::strtol(buffer + 17, nullptr, 10));

    // scaled = round(|value| * 10^decimals) as decimal digits; `kept` of the 15 digits survive.
    const int kept = exponent + 1 + decimals;
    std::string scaled;
    if (kept <= 0) {
        scaled = kept == 0 && digits[0] >= '5' ? "1" : "0";
    } else if (kept >= 15) {
        scaled = digits + std::string(static_cast<size_t>(kept - 15), '0');
    } else {
        scaled = digits.substr(0, static_cast<size_t>(kept));
        if (digits[static_cast<size_t>(kept)] >= '5') {
            int i = kept - 1;
            for (; i >= 0 && scaled[static_cast<size_t>(i)] == '9'; --i) scaled[static_cast<size_t>(i)] = '0';
            if (i < 0)
                scaled.insert(scaled.begin(), '1');
            else
                ++scaled[static_cast<size_t>(i)];
        }
    }
    scaled.erase(0, std::min(scaled.find_first_not_of('0'), scaled.size()));
    const bool zero = scaled.empty();
    if (scaled.size() < static_cast<size_t>(decimals) + 1)
        scaled.insert(0, static_cast<size_t>(decimals) + 1 - scaled.size(), '0');

    std::string text;
    if (value < 0 && !zero) text += '-';
    const size_t whole = scaled.size() - static_cast<size_t>(decimals);
    text.append(scaled, 0, whole);
    if (decimals > 0) {
        text += point;
        text.append(scaled, whole);
    }
    return text;
}

}  // namespace

std::string BigNumber::ToString(std::string_view prefix, std::string_view suffix) const {
    const char point = std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
    const double value = significantNumber;
    std::string number;
    if (value / thousands > 1.0) {
        if (value > billions)
            number = FormatFixed(value / billions, 2, point) + 'B';
        else if (value > millions)
            number = FormatFixed(value / millions, 2, point) + 'M';
        else
            number = FormatFixed(value / thousands, 2, point) + 'K';
    } else {
        number = FormatFixed(value, 0, point);
    }
    std::string text;
    text.reserve(prefix.size() + number.size() + suffix.size());
    text.append(prefix).append(number).append(suffix);
    return text;
}
