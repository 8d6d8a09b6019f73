// The browser build's C++ library (libc++ 14, emscripten 3.1.6) has std::from_chars for integers only.
// This header, included first into every file of that build, adds the floating-point overloads with
// the standard's behaviour: the longest prefix in the chars_format::general grammar (an optional minus,
// digits with an optional point, an optional exponent, or inf/infinity/nan), no leading space or plus,
// errc::invalid_argument when nothing matches, errc::result_out_of_range (value untouched) when the
// number does not fit. The other builds use their library's own.
#pragma once

#include <charconv>

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace blockfall_compat {

template <typename T>
std::from_chars_result FromCharsFloat(const char* first, const char* last, T& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || *p == '+' || std::isspace(static_cast<unsigned char>(*p)))
        return {first, std::errc::invalid_argument};
    // strtod would read hexadecimal after "0x": the general format stops at the x.
    if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        value = first == p ? T(0) : -T(0);
        return {p + 1, std::errc()};
    }
    const size_t length = static_cast<size_t>(last - first);
    char small[128];
    std::string large;
    char* text = small;
    if (length >= sizeof small) {
        large.assign(first, length);
        text = large.data();
    } else {
        std::memcpy(small, first, length);
        small[length] = '\0';
    }
    char* end = nullptr;
    errno = 0;
    T parsed;
    if constexpr (sizeof(T) == sizeof(float))
        parsed = std::strtof(text, &end);
    else
        parsed = static_cast<T>(std::strtod(text, &end));
    if (end == text) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text);
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc()};
}

}  // namespace blockfall_compat

namespace std {
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return blockfall_compat::FromCharsFloat(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return blockfall_compat::FromCharsFloat(first, last, value);
}
}  // namespace std

#endif
