// Settings of the build: one table of defaults (settings.cpp), each overridable by an environment
// variable of the same name. A value of the wrong form is refused with a warning that names the
// setting (never the value) and the default is used.
//
// Secrets (the score server's authorization value) are never logged, shown or put in an error text:
// Get does not give them, and ScoreAuthorization hands out a Secret, which only Reveal() opens.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace settings {

// A value that must stay out of logs, screens and error texts. Reveal() is for the one place that
// sends it (the Authorization header); nothing else may print it.
class Secret {
  public:
    explicit Secret(std::string value) : value(std::move(value)) {}
    const std::string& Reveal() const { return value; }
    bool Empty() const { return value.empty(); }

  private:
    std::string value;
};

// "Blockfall" unless BLOCKFALL_PRODUCT_NAME says otherwise.
std::string ProductName();
// The 9 bytes that scramble the save files: BLOCKFALL_SAVE_KEY as 18 hexadecimal digits. A value of
// another form is refused with a warning and the default is used, so saves stay readable.
std::array<uint8_t, 9> SaveFileKey();

// BLOCKFALL_SCORE_URL: the score server's URL, path /score.php included. Empty by default: no server
// is configured (./dev play then starts the bundled score server on loopback and sets this).
std::string ScoreServerUrl();
// BLOCKFALL_SCORE_AUTH: the value of the Authorization header of every score request, 44 Base64
// characters (32 bytes encoded). Another form (which could also smuggle line breaks into a header)
// is refused with a warning and the built-in value is used.
Secret ScoreAuthorization();
// True for a text of the form ScoreAuthorization takes: 44 Base64 characters of 32 bytes.
bool IsScoreAuthorizationValue(std::string_view text);
// BLOCKFALL_STORE_ID: the application's id in the store; the store page is
// "market://details?id=" followed by it.
std::string StoreId();

// Ads. BLOCKFALL_ADS: "on" or "off" (also 1/0, true/false, yes/no); off shows no ad at all.
bool AdsEnabled();
// BLOCKFALL_ADS_TEST_MODE: the video ad service reports that it runs in test mode (on/off).
bool AdsTestMode();
// BLOCKFALL_ADS_GAME_ID: the game id the video ad service is initialized with.
std::string AdsGameId();
// BLOCKFALL_ADS_UNIT_ID: the ad unit of the interstitial and the banner.
std::string AdUnitId();
// BLOCKFALL_ADS_TEST_DEVICES: device ids registered as test devices on every ad request, separated by
// commas (blanks around them ignored); none by default.
std::vector<std::string> AdTestDeviceIds();
// BLOCKFALL_ADS_LOAD_SECONDS: how long the house-ad services take to load an ad (0..60 s).
double AdLoadSeconds();
// BLOCKFALL_ADS_FILL_RATE: the share of loads that find an ad (0..1); the others fail with "No fill".
double AdFillRate();
// BLOCKFALL_ADS_FAILURE_RATE: the share of shown ads that fail to play (0..1): a video then reports
// Failed, an interstitial closes at once.
double AdFailureRate();

// Any setting by its name; the environment variable wins over the default; empty when unknown and
// for secrets.
std::string Get(const std::string& name);

}  // namespace settings
