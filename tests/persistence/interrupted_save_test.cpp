// Saves cut short by a kill at arbitrary moments: the next load must find the record of the last
// save that completed or of the one that was under way, never the defaults and never a mix.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "persistence/data_manager.h"
#include "persistence_fixture.h"
#include "platform/log.h"

using platform::CapturingLogSink;
using platform::LogLevel;
using TALMO::Data;
using TALMO::DataManager;

namespace {

// Every field follows the counter, so a record made of two saves would show.
void PutCounter(Data& d, int32_t n) {
    d.gamesPlayed = n;
    d.HighScore = n * 2.0;
    d.UpgradePoints = n * 0.5;
    d.userId = "player-" + std::to_string(n) + std::string(static_cast<size_t>(n % 97), '#');
}

// Runs in the forked child until it is killed: reports the last completed counter, then saves the
// next one, as fast as it can.
[[noreturn]] void SaveForever(DataManager& store, int32_t done, int reportFd) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    try {
        for (int i = 0; i < 10000000; ++i) {
            if (::write(reportFd, &done, sizeof done) != sizeof done) ::_exit(2);
            PutCounter(DataManager::StoredData(), done + 1);
            store.Save();
            ++done;
        }
    } catch (...) {
        ::_exit(3);
    }
    ::_exit(0);
}

}  // namespace

TEST_F(PersistenceTest, SavesKilledAtAnyMomentLeaveTheLastOrTheNextRecord) {
    DataManager& store = MakeStore();
    int32_t current = 1000;
    PutCounter(DataManager::StoredData(), current);
    store.Save();  // from here on every save replaces the file

    std::mt19937 rng(20240611);
    // The run is bounded by a count and a time budget; what is checked does not depend on timing.
    const auto budget = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    int kills = 0, recoveries = 0;
    for (; kills < 300 && std::chrono::steady_clock::now() < budget; ++kills) {
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            SaveForever(store, current, report[1]);
        }
        ::close(report[1]);

        // Let a few saves through, then a little further, then kill.
        int32_t lastDone = current, value = 0;
        for (int wanted = 1 + static_cast<int>(rng() % 4); wanted > 0; --wanted) {
            if (::read(report[0], &value, sizeof value) != sizeof value) break;
            lastDone = value;
        }
        volatile unsigned spun = 0;
        for (unsigned spin = rng() % 2000000; spin > 0; --spin) spun = spun + 1;
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself, status " << status;
        while (::read(report[0], &value, sizeof value) == sizeof value) lastDone = value;
        ::close(report[0]);

        CapturingLogSink log;
        std::optional<Data> loaded = store.Load<Data>("data");
        ASSERT_TRUE(loaded.has_value()) << "kill " << kills << ": nothing loaded";
        ASSERT_TRUE(loaded->gamesPlayed == lastDone || loaded->gamesPlayed == lastDone + 1)
            << "kill " << kills << ": loaded " << loaded->gamesPlayed << ", last completed " << lastDone;
        Data expected;
        PutCounter(expected, loaded->gamesPlayed);
        ASSERT_EQ(TALMO::ToJsonText(*loaded), TALMO::ToJsonText(expected)) << "kill " << kills;
        ASSERT_EQ(log.Count(LogLevel::Error), 0);
        ASSERT_FALSE(Has("data.tmp"));
        recoveries +=
            log.Count(LogLevel::Warning, "Incomplete save file write found, recovery was attempted");
        current = loaded->gamesPlayed;
    }
    EXPECT_GT(kills, 0);
    RecordProperty("kills", kills);
    RecordProperty("recoveries", recoveries);
}
