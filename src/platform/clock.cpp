#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace platform {
namespace {
UtcClock* installed = nullptr;
}  // namespace

double SecondsBetweenTicks(int64_t from, int64_t to) {
    if (!IsCalendarTicks(from)) return std::numeric_limits<double>::infinity();
    to = std::clamp<int64_t>(to, 0, kMaxUtcTicks);
    // Both lie in [0, kMaxUtcTicks], so the difference fits in 64 bits.
    return static_cast<double>(to - from) / static_cast<double>(kTicksPerSecond);
}

UtcClock::~UtcClock() {
    if (installed == this) installed = nullptr;
}

void UtcClock::Install(UtcClock* clock) { installed = clock; }

UtcClock& UtcClock::Current() {
    static SystemUtcClock* system = new SystemUtcClock;  // never destroyed: usable during exit
    return installed ? *installed : *system;
}

int64_t SystemUtcClock::NowTicks() const {
    using namespace std::chrono;
    // system_clock counts Unix time (leap seconds aside, as tick counts do too).
    const auto sinceEpoch = duration_cast<duration<int64_t, std::ratio<1, kTicksPerSecond>>>(
        system_clock::now().time_since_epoch());
    return sinceEpoch.count() + kUnixEpochTicks;
}

}  // namespace platform
