/*
 * Resolves a setting anew on every call, asking the environment first and a table of text defaults
 * second. Plain strings go out as found, while flags, numbers, the save key and the score
 * authorization are checked for form. If the check fails, the setting's name and expected form are
 * logged and the table's default is used, which relies on those defaults being well formed. The
 * score authorization has its own route: Get withholds it and ScoreAuthorization wraps it in a
 * Secret.
 */
#include "settings.h"

#include <charconv>
#include <cstdlib>
#include <map>
#include <string_view>

#include "platform/log.h"

namespace settings {
namespace {

// Shared by the table, Get's exclusion and ScoreAuthorization; if the names differed, Get could
// hand out the secret.
constexpr const char* kScoreAuth = "BLOCKFALL_SCORE_AUTH";

// The defaults. Each name is also the environment variable that overrides it.
const std::map<std::string, std::string, std::less<>>& Defaults() {
    // As a function-local static the table is built on first use, so it is ready even for calls
    // made during static initialization. The transparent std::less<> lets find take a string_view
    // directly.
    static const std::map<std::string, std::string, std::less<>> table = {
        {"BLOCKFALL_PRODUCT_NAME", "Blockfall"},
        {"BLOCKFALL_SAVE_KEY", "5a3fc2179e6b48d1a7"},
        {"BLOCKFALL_SCORE_URL", ""},
        {kScoreAuth, "dBwWPCcnnNf63Me+97fYFtFk/AuWzfcmFwsTPL9ox1w="},
        {"BLOCKFALL_STORE_ID", "net.blockfall.game"},
        {"BLOCKFALL_ADS", "on"},
        {"BLOCKFALL_ADS_TEST_MODE", "off"},
        {"BLOCKFALL_ADS_GAME_ID", "4218533"},
        {"BLOCKFALL_ADS_UNIT_ID", "house-interstitial-1"},
        {"BLOCKFALL_ADS_TEST_DEVICES", ""},
        {"BLOCKFALL_ADS_LOAD_SECONDS", "1.5"},
        {"BLOCKFALL_ADS_FILL_RATE", "1"},
        {"BLOCKFALL_ADS_FAILURE_RATE", "0"},
    };
    return table;
}

// The environment's value when set and not empty, else the default.
std::string Lookup(std::string_view name) {
    const std::string key(name);
    // A variable set to nothing counts as unset, so the environment cannot blank out a default.
    if (const char* value = std::getenv(key.c_str()); value && *value) return value;
    auto it = Defaults().find(name);
    return it != Defaults().end() ? it->second : std::string();
}

// The iterator is dereferenced unchecked: name must be a key of the table.
std::string Default(std::string_view name) { return Defaults().find(name)->second; }

void WarnRefused(std::string_view name, std::string_view form) {
    platform::Log::Warning(std::string(name) + " must be " + std::string(form) +
                           "; the built-in value is used.");
}

// Matching is exact and case-sensitive, so "ON" is refused; out stays untouched on failure.
bool ParseFlag(std::string_view text, bool& out) {
    for (std::string_view yes : {"on", "1", "true", "yes"})
        if (text == yes) return out = true, true;
    for (std::string_view no : {"off", "0", "false", "no"})
        if (text == no) return out = false, true;
    return false;
}

bool Flag(std::string_view name) {
    bool value = false;
    if (ParseFlag(Lookup(name), value)) return value;
    WarnRefused(name, "on or off");
    ParseFlag(Default(name), value);
    return value;
}

bool ParseNumber(const std::string& text, double low, double high, double& out) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // Trailing text is refused through stop, so "1.5s" fails although 1.5 was read. The range test
    // is negated so that NaN, for which both comparisons are false, is refused too.
    if (error != std::errc() || stop != end || !(value >= low && value <= high)) return false;
    out = value;
    return true;
}

double Number(std::string_view name, double low, double high, std::string_view form) {
    double value = 0;
    if (ParseNumber(Lookup(name), low, high, value)) return value;
    WarnRefused(name, form);
    ParseNumber(Default(name), low, high, value);
    return value;
}

// Checks the form without decoding. The 43 characters carry 258 bits, 2 more than 32 bytes need,
// so the last one is limited to the 16 characters whose low two bits are zero.
bool IsBase64Of32Bytes(std::string_view text) {
    // 32 bytes encode to 43 characters and one '=' of padding.
    if (text.size() != 44 || text[43] != '=') return false;
    for (size_t i = 0; i < 43; ++i) {
        const char c = text[i];
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                              c == '+' || c == '/';
        if (!alphabet) return false;
    }
    // The last character carries 2 bits that 32 bytes do not fill: they must be zero.
    return std::string_view("AEIMQUYcgkosw048").find(text[42]) != std::string_view::npos;
}

}  // namespace

std::string Get(const std::string& name) {
    // The caller gets the same empty text as for an unknown name.
    if (name == kScoreAuth) return {};
    return Lookup(name);
}

std::string ProductName() { return Lookup("BLOCKFALL_PRODUCT_NAME"); }

std::array<uint8_t, 9> SaveFileKey() {
    auto parse = [](const std::string& hex, std::array<uint8_t, 9>& out) {
        if (hex.size() != 18) return false;
        auto digit = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // Two digits make one byte, high digit first: "2f" gives 2 * 16 + 15 = 47. A bad digit
        // midway leaves out partly filled; parsing the default then overwrites all nine bytes.
        for (size_t i = 0; i < 9; ++i) {
            const int high = digit(hex[i * 2]), low = digit(hex[i * 2 + 1]);
            if (high < 0 || low < 0) return false;
            out[i] = static_cast<uint8_t>(high * 16 + low);
        }
        return true;
    };
    std::array<uint8_t, 9> key{};
    if (parse(Lookup("BLOCKFALL_SAVE_KEY"), key)) return key;
    platform::Log::Warning("BLOCKFALL_SAVE_KEY must be 18 hexadecimal digits; the built-in key is used.");
    parse(Default("BLOCKFALL_SAVE_KEY"), key);
    return key;
}

std::string ScoreServerUrl() { return Lookup("BLOCKFALL_SCORE_URL"); }

bool IsScoreAuthorizationValue(std::string_view text) { return IsBase64Of32Bytes(text); }

Secret ScoreAuthorization() {
    std::string value = Lookup(kScoreAuth);
    if (IsBase64Of32Bytes(value)) return Secret(std::move(value));
    WarnRefused(kScoreAuth, "44 Base64 characters (32 bytes)");
    return Secret(Default(kScoreAuth));
}

std::string StoreId() { return Lookup("BLOCKFALL_STORE_ID"); }

bool AdsEnabled() { return Flag("BLOCKFALL_ADS"); }
bool AdsTestMode() { return Flag("BLOCKFALL_ADS_TEST_MODE"); }
std::string AdsGameId() { return Lookup("BLOCKFALL_ADS_GAME_ID"); }
std::string AdUnitId() { return Lookup("BLOCKFALL_ADS_UNIT_ID"); }

std::vector<std::string> AdTestDeviceIds() {
    std::vector<std::string> ids;
    const std::string list = Lookup("BLOCKFALL_ADS_TEST_DEVICES");
    size_t start = 0;
    // For "a, b" start goes 0, 2, 5: the second piece " b" is trimmed to "b", and 5 exceeds the
    // size of 4. An empty list makes one pass that adds nothing.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        std::string_view id(list.data() + start, comma - start);
        while (!id.empty() && (id.front() == ' ' || id.front() == '\t')) id.remove_prefix(1);
        while (!id.empty() && (id.back() == ' ' || id.back() == '\t')) id.remove_suffix(1);
        if (!id.empty()) ids.emplace_back(id);
        start = comma + 1;
    }
    return ids;
}

double AdLoadSeconds() { return Number("BLOCKFALL_ADS_LOAD_SECONDS", 0, 60, "seconds from 0 to 60"); }
double AdFillRate() { return Number("BLOCKFALL_ADS_FILL_RATE", 0, 1, "a share from 0 to 1"); }
double AdFailureRate() { return Number("BLOCKFALL_ADS_FAILURE_RATE", 0, 1, "a share from 0 to 1"); }

}  // namespace settings
