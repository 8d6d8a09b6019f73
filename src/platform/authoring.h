// Authored values that a component cannot work with (a row without blocks, a pool of no objects, a
// negative speed) are authoring errors: reported once, when the component is created, naming the
// object and the field, and replaced by a value that works, so the game runs on rather than failing
// later far from the cause.
#pragma once

#include <string>
#include <string_view>

#include "platform/scene.h"

namespace platform {

// Logs at error level: Authoring error on "OBJECT": FIELD is VALUE, but NEED; REMEDY.
void ReportAuthoringError(const Component& component, std::string_view field, std::string_view value,
                          std::string_view need, std::string_view remedy);

// A number as an authored value reads: 15, -9, 0.25.
std::string AuthoredValueText(double value);

// Keeps value when it is at least least; otherwise reports it ("FALLBACK is used") and gives fallback.
template <typename T>
T RequireAtLeast(const Component& component, std::string_view field, T value, T least, T fallback,
                 std::string_view need) {
    if (value >= least) return value;
    ReportAuthoringError(component, field, AuthoredValueText(static_cast<double>(value)), need,
                         AuthoredValueText(static_cast<double>(fallback)) + " is used");
    return fallback;
}

}  // namespace platform
