// The UTC clock: the wall-clock time the game stores (times of the last ads), as a tick count of
// 100-nanosecond intervals since midnight at the start of 1 January of the year 1, UTC.
//
// One clock is installed for the whole program, like the audio device. With none installed the
// system clock is used. Tests install a ScriptedUtcClock (platform/headless/scripted_services.h) and
// set or move it, backwards too.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int64_t kTicksPerSecond = 10'000'000;
// The tick count of 1970-01-01T00:00:00Z: Unix time in ticks plus this gives a tick count.
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// The last tick of the calendar: 9999-12-31T23:59:59.9999999Z.
inline constexpr int64_t kMaxUtcTicks = 3'155'378'975'999'999'999;

// Whether ticks names a moment of the calendar (year 1 to year 9999).
constexpr bool IsCalendarTicks(int64_t ticks) { return ticks >= 0 && ticks <= kMaxUtcTicks; }

// Seconds from the moment `from` to the moment `to`, negative when `from` is the later one. A
// `from` outside the calendar (a damaged record) counts as long ago: +infinity. A `to` outside it is
// held to the calendar's ends. Never overflows.
double SecondsBetweenTicks(int64_t from, int64_t to);

class UtcClock {
  public:
    UtcClock() = default;
    virtual ~UtcClock();
    UtcClock(const UtcClock&) = delete;
    UtcClock& operator=(const UtcClock&) = delete;

    // The current time as a tick count.
    virtual int64_t NowTicks() const = 0;

    // Makes clock the one the game reads from now on; null puts the system clock back. Not owned;
    // a clock destroyed while installed uninstalls itself.
    static void Install(UtcClock* clock);
    static UtcClock& Current();
    // Current().NowTicks().
    static int64_t UtcNowTicks() { return Current().NowTicks(); }
};

// The machine's clock (std::chrono::system_clock), which the player may set to any time.
class SystemUtcClock : public UtcClock {
  public:
    int64_t NowTicks() const override;
};

}  // namespace platform
