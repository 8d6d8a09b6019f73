// The store on a failing disk: faults are injected through the storage layer, the store is the real one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "persistence/data_manager.h"
#include "persistence_fixture.h"
#include "platform/log.h"
#include "support/storage_fault.h"

using platform::CapturingLogSink;
using platform::LogLevel;
using platform::Storage::Operation;
using TALMO::Data;
using TALMO::DataManager;

namespace {

// Callers vary only gamesPlayed, so two saves of this player differ in one number, and a record
// that fell back to the defaults differs from both.
Data Progress(int32_t games) {
    Data d;
    d.HighScore = 98765;
    d.UpgradePoints = 4321;
    d.PowerUpgradeLevel = 7;
    d.gamesPlayed = games;
    d.unlockedShips = {true, true, false};
    d.userId = "player-one";
    return d;
}

// True when no line of the log carries an exception's own text.
bool InPlainWords(const CapturingLogSink& log) {
    for (const auto& line : log.Lines())
        if (line.text.find("exception") != std::string::npos ||
            line.text.find("filesystem error") != std::string::npos)
            return false;
    return true;
}

}  // namespace

// A load that failed leaves defaults in memory while the good progress is still on disk, so a save
// would wipe it. Each case breaks one storage step during the load, checks that saves of that
// record are refused, then starts a new run that must find the progress.
TEST_F(PersistenceTest, AFileThatCouldNotBeReadIsNeverSavedOver) {
    // Encoded by the fixture rather than by the store, so a mistake shared by the store's own
    // writer and reader would not go unnoticed.
    const std::string stored = Scramble(TALMO::ToJsonText(Progress(5)));
    struct Case {
        const char* what;
        Operation failing;
        const char* pathEnd;
        bool twin;  // a complete twin waits to be promoted
        const char* reason;
    } cases[] = {
        {"the read fails", Operation::Read, "data.dat", false, "reading "},
        {"the folder sync fails while promoting the twin", Operation::SyncFolder, "", true, "flushing "},
        {"the rename fails while promoting the twin", Operation::Rename, "data.tmp", true, "renaming "},
        {"the file system cannot tell whether the file is there", Operation::Exists, "data.dat", false,
         "looking for "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder; a twin left by the case before would be taken for this
        // one's.
        std::filesystem::remove(PathOf("data.tmp"));
        WriteRaw("data.dat", stored);
        // Twin and file hold the same bytes, so the final load must give Progress(5) whichever of
        // them it reads.
        if (c.twin) WriteRaw("data.tmp", stored);
        CapturingLogSink log;
        {
            StorageFault fault(c.failing, c.pathEnd);
            EXPECT_NO_THROW(MakeStore());
            // Proves that the load really reached the broken step.
            EXPECT_GE(fault.Hits(), 1);
        }
        ExpectRecord(DataManager::StoredData(), Data{});
        // Stops the test here if nothing was logged, since back() on an empty list is undefined.
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        const std::string& line = log.Lines().back().text;
        // rfind with position 0 can match only at the start of the line, so a result of 0 means
        // the line begins with this text.
        EXPECT_EQ(line.rfind("The save file " + PathOf("data.dat") + " could not be loaded (" + c.reason, 0),
                  0u)
            << line;
        EXPECT_NE(line.find("input/output error"), std::string::npos) << line;
        EXPECT_TRUE(InPlainWords(log));

        // The disk is well again, but this run's saves stay in memory, each saying why.
        DataManager::StoredData().userId = "a new id";
        log.Clear();
        EXPECT_FALSE(DataManager::Instance()->Save());
        EXPECT_FALSE(DataManager::Instance()->Save("Data", DataManager::StoredData()));
        // Both calls are counted under "data": the one without a name and the one that spells it
        // "Data" address the same record, so neither gets round the refusal.
        EXPECT_EQ(
            log.Count(LogLevel::Warning, "The save of \"data\" was skipped and stays in memory: ", true), 2);
        // With a twin, the promotion may have stopped part way, so the reload below is what shows
        // that the progress survived.
        if (!c.twin) {
            EXPECT_EQ(platform::Storage::ReadBytes(PathOf("data.dat")), stored);
        }
        // Another record has a file of its own and is saved as usual.
        EXPECT_TRUE(DataManager::Instance()->Save("admob.dat", Progress(1)));

        // The next run reads the progress back.
        MakeStore();
        ExpectRecord(DataManager::StoredData(), Progress(5));
        EXPECT_TRUE(DataManager::Instance()->Save());
    }
}

// Here the bytes were read but make no record, so saving is allowed, provided the old file is
// first set aside under another name.
TEST_F(PersistenceTest, AFileThatCouldNotBeDecodedIsKeptAsideBeforeTheFirstSave) {
    const std::array<uint8_t, 9> otherKey{1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::string foreign = Scramble(TALMO::ToJsonText(Progress(3)), otherKey);
    // The right key, but the text breaks off after 30 bytes, so it is no complete JSON.
    const std::string torn = Scramble(TALMO::ToJsonText(Progress(4))).substr(0, 30);
    WriteRaw("data.dat", foreign);

    CapturingLogSink log;
    DataManager& store = MakeStore();
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "The save file " + PathOf("data.dat") + " is damaged or was written with another key",
                        true),
              1);
    EXPECT_FALSE(Has("data.dat.unreadable"));  // nothing moved yet
    DataManager::StoredData().gamesPlayed = 1;
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(
        log.Count(LogLevel::Warning, "The unreadable save file " + PathOf("data.dat") + " was kept as " +
                                         PathOf("data.dat.unreadable") + " before the new save replaced it."),
        1);
    EXPECT_EQ(platform::Storage::ReadBytes(PathOf("data.dat.unreadable")), foreign);
    EXPECT_TRUE(store.Save());  // only the first save keeps a copy
    EXPECT_EQ(log.Count(LogLevel::Warning, "The unreadable save file ", true), 1);

    // A later damaged file does not take the place of the one kept before.
    WriteRaw("data.dat", torn);
    // This store starts from the defaults because the torn file does not load, and its save writes
    // those defaults. The first kept name is taken, so the torn bytes go to the one ending in -2.
    MakeStore().Save();
    EXPECT_EQ(platform::Storage::ReadBytes(PathOf("data.dat.unreadable")), foreign);
    EXPECT_EQ(platform::Storage::ReadBytes(PathOf("data.dat.unreadable-2")), torn);
    MakeStore();
    // Zero comes from the defaults just saved; the foreign file held 3, the torn one 4 and the
    // first save 1.
    EXPECT_EQ(DataManager::StoredData().gamesPlayed, 0);
    EXPECT_TRUE(InPlainWords(log));
}

// The new bytes go to data.tmp and reach data.dat only by the rename, so a failure at either step
// must leave the old file whole and the change in memory.
TEST_F(PersistenceTest, AFailedWriteOrRenameKeepsTheChangeForTheNextSave) {
    struct Case {
        const char* what;
        Operation failing;
        const char* pathEnd;
    } cases[] = {
        {"the twin cannot be written", Operation::Write, "data.tmp"},
        {"the twin cannot be renamed over the file", Operation::Rename, "data.tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataManager& store = MakeStore();
        DataManager::StoredData() = Progress(1);
        ASSERT_TRUE(store.Save());
        const std::string before = platform::Storage::ReadBytes(PathOf("data.dat"));

        DataManager::StoredData().gamesPlayed = 2;
        CapturingLogSink log;
        {
            StorageFault fault(c.failing, c.pathEnd);
            EXPECT_FALSE(store.Save());
        }
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_EQ(log.Lines().back().text.rfind("The save of \"data\" failed (", 0), 0u)
            << log.Lines().back().text;
        EXPECT_TRUE(InPlainWords(log));
        // The file still holds the record with gamesPlayed 1, while memory has moved on to 2.
        EXPECT_EQ(platform::Storage::ReadBytes(PathOf("data.dat")), before);
        EXPECT_EQ(DataManager::StoredData().gamesPlayed, 2);

        // A second change on top of the one that failed: the reload must show gamesPlayed 2 and
        // HighScore 98766 together.
        DataManager::StoredData().HighScore += 1;
        EXPECT_TRUE(store.Save());  // the disk is well again: both changes go out
        Data expected = Progress(2);
        expected.HighScore += 1;
        MakeStore();
        ExpectRecord(DataManager::StoredData(), expected);
        // The next case must start without a file, as this one did.
        std::filesystem::remove(PathOf("data.dat"));
        std::filesystem::remove(PathOf("data.tmp"));
    }
}

// By the time the folder is flushed the rename is done and the new record can be read, so the save
// counts as done and the failure is only a warning.
TEST_F(PersistenceTest, ASaveWhoseFolderCouldNotBeFlushedIsInPlaceAndReportedAsDone) {
    for (bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a file" : "the first file");
        std::filesystem::remove(PathOf("data.dat"));
        DataManager& store = MakeStore();
        // Gives the second pass an older file, with gamesPlayed 1, to replace.
        if (replacing) store.Save("data", Progress(1));
        DataManager::StoredData() = Progress(2);
        CapturingLogSink log;
        {
            StorageFault fault(Operation::SyncFolder);
            EXPECT_TRUE(store.Save());
            EXPECT_EQ(fault.Hits(), 1);
        }
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_EQ(log.Count(LogLevel::Warning,
                            "The save of \"data\" is in place, but flushing to the disk the folder " +
                                folder.string() + " failed: input/output error",
                            true),
                  1);
        // The twin has become data.dat, so nothing is left to recover at the next load.
        EXPECT_FALSE(Has("data.tmp"));
        MakeStore();
        ExpectRecord(DataManager::StoredData(), Progress(2));
    }
}

TEST_F(PersistenceTest, NumbersThatAreNotFiniteAreSavedAsTheLastFiniteOnes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    DataManager& store = MakeStore();
    DataManager::StoredData() = Progress(1);
    // Puts 98765 and 4321 on disk as the finite values to fall back on.
    ASSERT_TRUE(store.Save());

    Data& d = DataManager::StoredData();
    d.HighScore = nan;
    d.UpgradePoints = -inf;
    d.gamesPlayed = 2;
    CapturingLogSink log;
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(
        log.Count(LogLevel::Error,
                  "The record \"data\" holds a number that is not finite at HighScore; the last finite value "
                  "stored there was saved in its place."),
        1);
    // One error for each bad field: HighScore above, and UpgradePoints.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    // The record in memory goes on from the numbers saved.
    EXPECT_EQ(d.HighScore, 98765);
    // d refers to the live record, so this shows that the save also mended memory; a NaN left
    // there would spoil every later sum.
    EXPECT_EQ(d.UpgradePoints, 4321);

    MakeStore();
    ExpectRecord(DataManager::StoredData(), Progress(2));

    // Without a finite value stored before, the default stands in; any record, any field.
    std::filesystem::remove(PathOf("admob.dat.dat"));
    Data other = Progress(3);
    other.UpgradePoints = inf;
    EXPECT_TRUE(MakeStore().Save("admob.dat", other));
    std::optional<Data> back = DataManager::Instance()->Load<Data>("admob.dat");
    ASSERT_TRUE(back.has_value());
    // Only the infinite field falls back to its default of 0; the others keep the values of
    // Progress(3).
    other.UpgradePoints = 0;
    ExpectRecord(*back, other);
}
