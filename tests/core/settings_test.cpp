// The settings table: environment overrides, refused forms, and the secret kept out of sight.
#include "settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/log.h"

using platform::CapturingLogSink;
using platform::LogLevel;

namespace {

// Sets (or, with null, clears) an environment variable while it lives.
class ScopedEnv {
  public:
    // The outer value is copied into a string before Set runs, since changing the environment may
    // invalidate the pointer from getenv. Only the pointer to the name is kept, so the name must
    // outlive the object; the tests pass literals.
    ScopedEnv(const char* name, const char* value) : name(name) {
        if (const char* outer = std::getenv(name)) previous = outer;
        Set(value);
    }
    // An optional tells a variable that was unset from one that was empty, so each is put back as
    // it was.
    ~ScopedEnv() { Set(previous ? previous->c_str() : nullptr); }
    void Set(const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }

  private:
    const char* name;
    std::optional<std::string> previous;
};

bool LogMentions(const CapturingLogSink& log, const std::string& text) {
    for (const auto& line : log.Lines())
        if (line.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(SettingsTest, TheAuthorizationValueIsBase64OfThirtyTwoBytesAndNeverShown) {
    // Cleared first, so that a value set in the developer's own shell cannot pass for the built-in
    // one.
    ScopedEnv env("BLOCKFALL_SCORE_AUTH", nullptr);
    const std::string builtIn = settings::ScoreAuthorization().Reveal();
    // Base64 turns each started group of 3 bytes into 4 characters: 32 bytes make 11 groups, hence
    // 44 characters, the last one padding.
    EXPECT_EQ(builtIn.size(), 44u);
    EXPECT_EQ(settings::Get("BLOCKFALL_SCORE_AUTH"), "");  // not handed out by name

    const std::string good = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
    // A value has to pass on its length, alphabet, padding and spare bits alike. The 43 characters
    // before the padding carry 43 * 6 = 258 bits, two more than 32 bytes fill, and the fifth case
    // is refused for what it holds in those two.
    struct Case {
        std::string value;
        bool taken;
    } cases[] = {
        {good, true},
        {"dGhpcyBpcyBhIHRlc3QgdmFsdWUgb2YgMzIgYnl0ZXM=", true},
        {good.substr(0, 43), false},                                 // cut short
        {good.substr(0, 43) + "A", false},                           // no padding
        {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh9=", false},     // bits past the 32 bytes
        {"AAECAwQFBgcICQoLDA0ODxAREh\r\nUFRYXGBkaGxwdHh8=", false},  // a header break
        {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8==", false},    // 45 characters
        {"AAECAwQFBgcICQoLDA0ODxAREhMU-RYXGBkaGxwdHh8=", false},     // URL-safe alphabet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        env.Set(c.value.c_str());
        // A new sink for each case, so the warning count starts at 0.
        CapturingLogSink log;
        // A refused value is replaced whole by the built-in one, never repaired or cut to size.
        EXPECT_EQ(settings::ScoreAuthorization().Reveal(), c.taken ? c.value : builtIn);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.taken ? 0 : 1);
        EXPECT_TRUE(c.taken || LogMentions(log, "BLOCKFALL_SCORE_AUTH"));
        // Searching for the first 20 characters also finds a log line that shows the value
        // shortened.
        EXPECT_FALSE(LogMentions(log, c.value.substr(0, 20)));  // the value itself never reaches the log
        EXPECT_FALSE(LogMentions(log, builtIn.substr(0, 20)));
        EXPECT_EQ(settings::Get("BLOCKFALL_SCORE_AUTH"), "");
    }
}

TEST(SettingsTest, FlagsAndNumbersTakeTheirFormsOrFallBackWithAWarning) {
    ScopedEnv ads("BLOCKFALL_ADS", nullptr), fill("BLOCKFALL_ADS_FILL_RATE", nullptr),
        load("BLOCKFALL_ADS_LOAD_SECONDS", nullptr);
    EXPECT_TRUE(settings::AdsEnabled());
    EXPECT_DOUBLE_EQ(settings::AdFillRate(), 1);
    EXPECT_DOUBLE_EQ(settings::AdLoadSeconds(), 1.5);

    // The words are matched in lower case only: "OFF" is refused with a warning and leaves the
    // default of true. An empty value counts as not set, so it gives the default without a
    // warning.
    struct FlagCase {
        const char* value;
        bool expected;
        int warnings;
    } flags[] = {{"off", false, 0}, {"0", false, 0},  {"no", false, 0}, {"false", false, 0}, {"on", true, 0},
                 {"1", true, 0},    {"yes", true, 0}, {"OFF", true, 1}, {"2", true, 1},      {"", true, 0}};
    for (const FlagCase& c : flags) {
        SCOPED_TRACE(c.value);
        ads.Set(c.value);
        CapturingLogSink log;
        EXPECT_EQ(settings::AdsEnabled(), c.expected);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
    }

    // The whole text must be a finite number from 0 to 1, so the trailing space in "0.5 " is
    // enough to refuse it. A refused rate falls back to the default and is not clamped: -0.1 gives
    // 1, not 0.
    struct NumberCase {
        const char* value;
        double expected;
        int warnings;
    } rates[] = {{"0", 0, 0},    {"0.25", 0.25, 0}, {"1", 1, 0},    {"5e-1", 0.5, 0}, {"1.01", 1, 1},
                 {"-0.1", 1, 1}, {"half", 1, 1},    {"0.5 ", 1, 1}, {"nan", 1, 1},    {"inf", 1, 1}};
    for (const NumberCase& c : rates) {
        SCOPED_TRACE(c.value);
        fill.Set(c.value);
        CapturingLogSink log;
        EXPECT_DOUBLE_EQ(settings::AdFillRate(), c.expected);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
    }
    // Out of range for the load time, so the default of 1.5 stays.
    load.Set("61");
    EXPECT_DOUBLE_EQ(settings::AdLoadSeconds(), 1.5);
}

TEST(SettingsTest, IdsAndListsComeFromTheTableOrTheEnvironment) {
    ScopedEnv devices("BLOCKFALL_ADS_TEST_DEVICES", nullptr), store("BLOCKFALL_STORE_ID", nullptr),
        url("BLOCKFALL_SCORE_URL", nullptr);
    EXPECT_TRUE(settings::AdTestDeviceIds().empty());
    EXPECT_EQ(settings::ScoreServerUrl(), "");
    EXPECT_FALSE(settings::StoreId().empty());
    EXPECT_FALSE(settings::AdsGameId().empty());
    EXPECT_FALSE(settings::AdUnitId().empty());

    // The list is split at commas, spaces and tabs around a piece are trimmed, and the empty piece
    // between the two adjacent commas is dropped: four pieces give three ids.
    devices.Set(" phone-1, tablet-2 ,,\temulator ");
    EXPECT_EQ(settings::AdTestDeviceIds(), (std::vector<std::string>{"phone-1", "tablet-2", "emulator"}));
    store.Set("org.example.blocks");
    EXPECT_EQ(settings::StoreId(), "org.example.blocks");
    // An ordinary setting can be read by its name, unlike the authorization value.
    EXPECT_EQ(settings::Get("BLOCKFALL_STORE_ID"), "org.example.blocks");
    url.Set("http://127.0.0.1:8080/score.php");
    EXPECT_EQ(settings::ScoreServerUrl(), "http://127.0.0.1:8080/score.php");
}
