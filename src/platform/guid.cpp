#include "platform/guid.h"

#include <cstdint>
#include <random>

namespace platform {

std::string NewGuidText() {
    static std::mt19937_64 engine{std::random_device{}()};
    uint8_t bytes[16];
    for (int i = 0; i < 16; i += 8) {
        uint64_t r = engine();
        for (int j = 0; j < 8; ++j) bytes[i + j] = static_cast<uint8_t>(r >> (j * 8));
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    static const char* hex = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 15];
    }
    return text;
}

}  // namespace platform
