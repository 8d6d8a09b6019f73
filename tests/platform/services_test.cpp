// The UTC clock, the link opener and the screen capture, with their scripted doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

#include "platform/clock.h"
#include "platform/headless/scripted_services.h"
#include "platform/log.h"
#include "platform/screen_capture.h"
#include "platform/url_opener.h"
#include "support/temp_data_dir.h"

using namespace platform;

namespace {
// Ticks are ten-millionths of a second counted from the start of the year 1. This is
// kUnixEpochTicks plus 946,684,800 seconds, a sum the first test checks before it relies on either
// constant.
constexpr int64_t k2000 = 630'822'816'000'000'000;  // 2000-01-01T00:00:00Z
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

TEST(UtcClockTest, SystemClockGivesUnixTimeInTicksFromTheYearOne) {
    EXPECT_EQ(int64_t{946'684'800} * kTicksPerSecond + kUnixEpochTicks, k2000);
    // Whole seconds round down, so this bound cannot lie above the reading taken next; the three
    // readings must stay in this order.
    const int64_t before = static_cast<int64_t>(std::time(nullptr)) * kTicksPerSecond + kUnixEpochTicks;
    const int64_t now = UtcClock::UtcNowTicks();
    // std::time may read a coarse clock a few milliseconds behind the fine one, so allow a second more.
    const int64_t after = static_cast<int64_t>(std::time(nullptr) + 2) * kTicksPerSecond + kUnixEpochTicks;
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

TEST(UtcClockTest, ScriptedClockIsSetAndMovedBothWaysWhileItLives) {
    {
        // The inner block ends the scripted clock's life, which is what lets the last check see
        // the system clock again.
        ScriptedUtcClock clock(k2000);
        EXPECT_EQ(UtcClock::UtcNowTicks(), k2000);
        clock.AdvanceMinutes(3.01);
        // 3.01 minutes are 180.6 seconds, or 1806 tenths; counting in tenths keeps the expected
        // ticks in whole numbers.
        EXPECT_EQ(UtcClock::UtcNowTicks(), k2000 + 1806 * kTicksPerSecond / 10);
        clock.AdvanceSeconds(-3600);  // set back an hour: before where it started
        // Moves add up: 1806 - 36000 tenths leaves the clock 3419.4 seconds before k2000.
        EXPECT_EQ(UtcClock::UtcNowTicks(), k2000 + (1806 - 36000) * kTicksPerSecond / 10);
        clock.SetTicks(5);
        EXPECT_EQ(UtcClock::UtcNowTicks(), 5);
    }
    EXPECT_GT(UtcClock::UtcNowTicks(), k2000);  // gone: the system clock is back
}

// The two arguments are treated differently when they lie outside 0..kMaxUtcTicks. A bad start
// gives infinity, so any waiting time measured from it counts as over. A bad end is pulled to the
// nearest limit: the largest int64_t counts as kMaxUtcTicks and the smallest as 0, so the result
// stays finite.
TEST(UtcClockTest, SecondsBetweenTicksNeverOverflowsAndTakesDamagedTimesAsLongAgo) {
    struct Case {
        int64_t from, to;
        double seconds;
    } cases[] = {
        {k2000, k2000, 0},
        {k2000, k2000 + 1, 1e-7},
        {k2000 + 180 * kTicksPerSecond, k2000, -180},  // clock set back: negative
        {0, 0, 0},
        {0, kMaxUtcTicks, static_cast<double>(kMaxUtcTicks) / kTicksPerSecond},
        {kMaxUtcTicks, 0, -static_cast<double>(kMaxUtcTicks) / kTicksPerSecond},
        {-1, k2000, kInf},  // before the year 1
        {std::numeric_limits<int64_t>::min(), k2000, kInf},
        {kMaxUtcTicks + 1, k2000, kInf},  // after the year 9999
        {std::numeric_limits<int64_t>::max(), k2000, kInf},
        {k2000, std::numeric_limits<int64_t>::max(),
         static_cast<double>(kMaxUtcTicks - k2000) / kTicksPerSecond},
        {k2000, std::numeric_limits<int64_t>::min(), -static_cast<double>(k2000) / kTicksPerSecond},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SecondsBetweenTicks(c.from, c.to), c.seconds) << c.from << " " << c.to;
}

TEST(UrlOpenerTest, AFailureWarnsWithTheReasonAndTheGameGoesOn) {
    CapturingLogSink log;
    EXPECT_FALSE(OpenURL("market://details?id=x"));  // nothing installed: no system here
    EXPECT_EQ(
        log.Count(
            LogLevel::Warning,
            "Could not open the link market://details?id=x: this build has no system to open links with"),
        1);

    // From here the opener answers instead of the fallback, and its failure text becomes the
    // reason in the warning.
    ScriptedUrlOpener opener;
    EXPECT_TRUE(OpenURL("https://example.org/"));
    opener.fail = true;
    opener.failure = "no handler for market:";
    EXPECT_FALSE(OpenURL("market://details?id=x"));
    // A link is recorded even when opening it fails.
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://example.org/", "market://details?id=x"}));
    EXPECT_EQ(
        log.Count(LogLevel::Warning, "Could not open the link market://details?id=x: no handler for market:"),
        1);
    // One warning for each failed call, so the successful one logged nothing.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST(ScreenCaptureTest, ShotsGoIntoTheDataFolderUnderPlainFileNamesOnly) {
    TempDataDir dir("capture");
    CapturingLogSink log;
    {
        ScriptedScreenCapture capture;
        EXPECT_EQ(CaptureScreenshot("screenshot0.png"), (dir / "screenshot0.png").string());
        for (const char* refused : {"", ".", "..", "../screenshot0.png", "shots/screenshot1.png", "a\\b.png"})
            EXPECT_EQ(CaptureScreenshot(refused), "") << refused;
        // The refused names never reached the capture; each of the six left one warning instead.
        EXPECT_EQ(capture.captured, (std::vector<std::string>{(dir / "screenshot0.png").string()}));
        EXPECT_EQ(log.Count(LogLevel::Warning, "A screenshot needs a plain file name", true), 6);
    }
    log.Clear();
    // The path is returned even though nothing is captured, so a non-empty result does not prove
    // that a file exists.
    EXPECT_EQ(CaptureScreenshot("screenshot1.png"), (dir / "screenshot1.png").string());  // nothing installed
    EXPECT_EQ(log.Count(LogLevel::Warning, "There is no screen to capture in this build", true), 1);
}
