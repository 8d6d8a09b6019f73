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
        for (size_t i = 0; i < 9; ++i) {
            char* end = nullptr;
            std::string pair = hex.substr(i * 2, 2);
            unsigned long v = std::strtoul(pair.c_str(), &end, 16);
            if (end != pair.c_str() + 2) return false;
            out[i] = static_cast<uint8_t>(v);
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
