// Scripted doubles of the platform services, for tests: each installs itself when made and
// uninstalls itself when destroyed, so a test that holds one drives that service.
//     platform::ScriptedUtcClock clock(platform::kUnixEpochTicks);
//     clock.AdvanceSeconds(-60);  // the player set the clock back a minute
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/screen_capture.h"
#include "platform/url_opener.h"

namespace platform {

// A UTC clock that stands still until the test sets or moves it.
class ScriptedUtcClock : public UtcClock {
  public:
    explicit ScriptedUtcClock(int64_t ticks = kUnixEpochTicks) : ticks(ticks) { Install(this); }

    int64_t NowTicks() const override { return ticks; }

    void SetTicks(int64_t value) { ticks = value; }
    // Moves the clock by seconds (negative: back), rounded to the nearest tick.
    void AdvanceSeconds(double seconds) {
        ticks += static_cast<int64_t>(std::llround(seconds * static_cast<double>(kTicksPerSecond)));
    }
    void AdvanceMinutes(double minutes) { AdvanceSeconds(minutes * 60); }

  private:
    int64_t ticks;
};

// Records the links the game opens; refuses them while fail is set.
class ScriptedUrlOpener : public UrlOpener {
  public:
    ScriptedUrlOpener() { Install(this); }

    bool fail = false;
    std::string failure = "refused by the test";
    std::vector<std::string> opened;  // every link handed over, refused ones included

    bool Open(const std::string& url, std::string& error) override {
        opened.push_back(url);
        if (fail) error = failure;
        return !fail;
    }
};

// Records the paths asked for; writes nothing.
class ScriptedScreenCapture : public ScreenCapture {
  public:
    ScriptedScreenCapture() { Install(this); }

    std::vector<std::string> captured;

    void Capture(const std::string& path) override { captured.push_back(path); }
};

}  // namespace platform
