// Random GUID text: 32 lower-case hexadecimal digits in groups of 8-4-4-4-12 joined by hyphens.
#pragma once

#include <string>

namespace platform {

// A new version-4 GUID from the system's entropy (not the game's seeded random source).
std::string NewGuidText();

}  // namespace platform
