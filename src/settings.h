// Settings of the build: one table of defaults (settings.cpp), each overridable by an environment
// variable of the same name. Secrets among them are never logged or shown.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace settings {

// "Blockfall" unless BLOCKFALL_PRODUCT_NAME says otherwise.
std::string ProductName();
// The 9 bytes that scramble the save files: BLOCKFALL_SAVE_KEY as 18 hexadecimal digits. A value of
// another form is refused with a warning and the default is used, so saves stay readable.
std::array<uint8_t, 9> SaveFileKey();
// Any setting by its name; the environment variable wins over the default; empty when unknown.
std::string Get(const std::string& name);

}  // namespace settings
