#include "settings.h"

#include <cstdlib>
#include <map>

#include "platform/log.h"

namespace settings {
namespace {
// The defaults. Each name is also the environment variable that overrides it.
const std::map<std::string, std::string>& Defaults() {
    static const std::map<std::string, std::string> table = {
        {"BLOCKFALL_PRODUCT_NAME", "Blockfall"},
        {"BLOCKFALL_SAVE_KEY", "5a3fc2179e6b48d1a7"},
    };
    return table;
}
}  // namespace

std::string Get(const std::string& name) {
    if (const char* value = std::getenv(name.c_str()); value && *value) return value;
    auto it = Defaults().find(name);
    return it != Defaults().end() ? it->second : std::string();
}

std::string ProductName() { return Get("BLOCKFALL_PRODUCT_NAME"); }

std::array<uint8_t, 9> SaveFileKey() {
    auto parse = [](const std::string& hex, std::array<uint8_t, 9>& out) {
        if (hex.size() != 18) return false;
        auto digit = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        for (size_t i = 0; i < 9; ++i) {
            const int high = digit(hex[i * 2]), low = digit(hex[i * 2 + 1]);
            if (high < 0 || low < 0) return false;
            out[i] = static_cast<uint8_t>(high * 16 + low);
        }
        return true;
    };
    std::array<uint8_t, 9> key{};
    if (parse(Get("BLOCKFALL_SAVE_KEY"), key)) return key;
    platform::Log::Warning("BLOCKFALL_SAVE_KEY must be 18 hexadecimal digits; the built-in key is used.");
    parse(Defaults().at("BLOCKFALL_SAVE_KEY"), key);
    return key;
}

}  // namespace settings
