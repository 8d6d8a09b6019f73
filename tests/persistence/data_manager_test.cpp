/*
 * Puts the save store through real files in a test folder. A test usually makes a store, changes
 * the shared record through StoredData, saves, and makes another store to see what reached the
 * disk. The record is turned into JSON, scrambled, and written by way of a data.tmp twin that
 * takes the place of data.dat. A twin left behind is dealt with when a store starts, before the
 * record is read. StoredData belongs to the latest store, so one has to exist before it is used.
 */
#include "persistence/data_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "persistence_fixture.h"
#include "platform/log.h"

using platform::CapturingLogSink;
using platform::LogLevel;
using TALMO::Data;
using TALMO::DataManager;

namespace {

// Logged whenever a twin is found at the start, even if that twin turns out to be torn and is
// dropped.
const char* const kRecovered = "Incomplete save file write found, recovery was attempted";
const char* const kSkipped = "No storage folder; the save was skipped and the record stays in memory.";
// The exact text of a new record. It is compared byte for byte, so a field added, moved or given
// another default has to be changed here too.
const char* const kDefaultJson =
    R"({"HighScore":0.0,"UpgradePoints":0.0,"PowerUpgradeLevel":1,"SpeedUpgradeLevel":1,"FirstRun":true,)"
    R"("Sound":true,"BlockDieParticles":true,"BlockDiePostFX":true,"rateItNever":false,"gamesPlayed":0,)"
    R"("unlockedShips":[true,false,false],"selectedShip":0,"timeTicksFromLastAdShown":0,"userId":""})";

// With a games count other than 0, every field differs from its default, so a field lost on the
// way to the file shows up. The count also tells one saved record from another. INT64_MAX would
// not survive a detour through a double, and 65535 is accepted where 70000 is refused as too big.
Data Sample(int32_t gamesPlayed = 12) {
    Data d;
    d.HighScore = 123456.75;
    d.UpgradePoints = 0.1;
    d.PowerUpgradeLevel = 65535;
    d.SpeedUpgradeLevel = 7;
    d.FirstRun = false;
    d.Sound = false;
    d.BlockDieParticles = false;
    d.BlockDiePostFX = false;
    d.rateItNever = true;
    d.gamesPlayed = gamesPlayed;
    d.unlockedShips = {true, true, true};
    d.selectedShip = 2;
    d.timeTicksFromLastAdShown = INT64_MAX;
    d.userId = "3f2b8c1e-7d4a-4e2f-9b1c-5a6d7e8f9012";
    return d;
}

}  // namespace

TEST_F(PersistenceTest, NoFileGivesEveryDefault) {
    CapturingLogSink log;
    DataManager& store = MakeStore();
    EXPECT_EQ(DataManager::Instance(), &store);
    const Data& d = DataManager::StoredData();
    EXPECT_EQ(d.HighScore, 0);
    EXPECT_EQ(d.UpgradePoints, 0);
    EXPECT_EQ(d.PowerUpgradeLevel, 1);
    EXPECT_EQ(d.SpeedUpgradeLevel, 1);
    EXPECT_TRUE(d.FirstRun && d.Sound && d.BlockDieParticles && d.BlockDiePostFX);
    EXPECT_FALSE(d.rateItNever);
    EXPECT_EQ(d.gamesPlayed, 0);
    EXPECT_EQ(d.unlockedShips, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(d.selectedShip, 0);
    EXPECT_EQ(d.timeTicksFromLastAdShown, 0);
    EXPECT_EQ(d.userId, "");
    // A missing file is the normal first start, so nothing is logged.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));  // loading writes nothing
}

TEST_F(PersistenceTest, SaveThenLoadKeepsEveryField) {
    MakeStore();
    Data saved = Sample();
    saved.userId = "quote\" backslash\\ \xc3\xa9 \xf0\x9f\x9a\x80";  // escapes, é and a non-BMP character
    // One third has no finite decimal form, so it comes back equal only if enough digits are
    // written.
    saved.HighScore = 1.0 / 3.0;
    DataManager::StoredData() = saved;
    DataManager::Instance()->Save();

    // The new store has to get the record from the file, which shows that the save reached the
    // disk.
    MakeStore();
    ExpectRecord(DataManager::StoredData(), saved);
    EXPECT_EQ(DataManager::StoredData().HighScore, 1.0 / 3.0);
    EXPECT_EQ(DataManager::StoredData().userId, saved.userId);
}

TEST_F(PersistenceTest, FileHoldsTheScrambledJsonInFieldOrder) {
    EXPECT_EQ(TALMO::ToJsonText(Data{}), kDefaultJson);
    MakeStore().Save();
    // Units 0x80-0xFF take two bytes, so the file is longer than the text; it matches an encoder
    // written apart from the store's.
    const std::string bytes = platform::Storage::ReadBytes(PathOf("data.dat"));
    EXPECT_GT(bytes.size(), std::string_view(kDefaultJson).size());
    EXPECT_EQ(bytes, Scramble(kDefaultJson));
}

TEST_F(PersistenceTest, MissingKeysKeepTheirDefaultsAndUnknownKeysAreIgnored) {
    // A nested unknown value has to be skipped whole, and HighScore accepts a number without a
    // fraction.
    WriteJson("data.dat", R"({"futureField":{"a":[1,2]},"gamesPlayed":7,"Sound":false,"HighScore":5})");
    CapturingLogSink log;
    MakeStore();
    Data expected;
    expected.gamesPlayed = 7;
    expected.Sound = false;
    expected.HighScore = 5;
    ExpectRecord(DataManager::StoredData(), expected);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(PersistenceTest, DamagedFilesGiveTheDefaultsAndOneError) {
    // A sound record, so the cases built from it fail only through the cut, the other key or the
    // missing scrambling.
    const std::string good = TALMO::ToJsonText(Sample());
    std::array<uint8_t, 9> otherKey{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The cases cover the successive stages of reading: the bytes as UTF-8, the text as JSON, and
    // then the type and range of each field. Whichever stage fails, the outcome is the same: a
    // default record and a single error.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut short", Scramble(good.substr(0, good.size() / 2))},
        {"cut inside a two-byte unit", Scramble(good).substr(0, 3)},
        {"empty", ""},
        {"not JSON", Scramble("hello")},
        {"not an object", Scramble("[1,2,3]")},
        {"text for a number", Scramble(R"({"gamesPlayed":"many"})")},
        {"flag for a number", Scramble(R"({"HighScore":true})")},
        {"number for a flag", Scramble(R"({"Sound":1})")},
        {"too big for the field", Scramble(R"({"PowerUpgradeLevel":70000})")},
        {"negative for an unsigned field", Scramble(R"({"selectedShip":-1})")},
        {"fraction for an integer", Scramble(R"({"gamesPlayed":1.5})")},
        {"a number among the ship flags", Scramble(R"({"unlockedShips":[true,1,false]})")},
        {"ship flags that are no list", Scramble(R"({"unlockedShips":true})")},
        {"scrambled with another key", Scramble(good, otherKey)},
        {"not scrambled", good},
        {"not UTF-8", "\xff\xfe\x01"},
        {"overlong UTF-8", "\xc0\xbb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRaw("data.dat", c.bytes);
        CapturingLogSink log;
        // Damage must not stop the game from starting, so no exception may leave the store.
        EXPECT_NO_THROW(MakeStore());
        ExpectRecord(DataManager::StoredData(), Data{});
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        // Together with the count above, this shows that the one error logged is the one that
        // names the file.
        EXPECT_EQ(log.Count(LogLevel::Error, "The save file " + PathOf("data.dat"), true), 1);
    }
    // The next save overwrites the damaged file.
    DataManager::StoredData().gamesPlayed = 4;
    DataManager::Instance()->Save();
    MakeStore();
    EXPECT_EQ(DataManager::StoredData().gamesPlayed, 4);
}

TEST_F(PersistenceTest, ARecordWithAnotherNumberOfShipsIsReadAsFarAsItGoes) {
    struct Case {
        const char* flags;
        std::array<bool, 3> expected;
    } cases[] = {
        {"[true,true]", {true, true, false}},                  // the third ship keeps its default
        {"[true,false,true,true,true]", {true, false, true}},  // ships the game lacks are dropped
        {"[]", {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // The flags in the file are laid over the defaults from the first ship on. That is why []
        // still leaves the first ship unlocked, and [true,true] leaves the third locked.
        WriteJson("data.dat", std::string(R"({"HighScore":250000,"gamesPlayed":9,"unlockedShips":)") +
                                  c.flags + R"(,"selectedShip":3})");
        CapturingLogSink log;
        MakeStore();
        const Data& d = DataManager::StoredData();
        EXPECT_EQ(d.HighScore, 250000);
        EXPECT_EQ(d.gamesPlayed, 9);
        EXPECT_EQ(d.unlockedShips, c.expected);
        EXPECT_EQ(d.selectedShip, 3);  // read as stored; the ship chooser falls back to ship 0
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        // A different number of ships earns a warning, not an error, and the rest of the record is
        // kept.
        EXPECT_EQ(log.Count(LogLevel::Warning, "The save record lists", true), 1);
    }
}

TEST_F(PersistenceTest, SkipLoadKeepsTheDefaultsAndTheFirstSaveReplacesTheFile) {
    MakeStore();
    // Puts a record with no default values on disk, so that skipping the load can be told from
    // loading it.
    DataManager::StoredData() = Sample();
    DataManager::Instance()->Save();

    CapturingLogSink log;
    DataManager& skipping = MakeStore(/*skipLoad=*/true);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Skip load is true. Is this what you want?"), 1);
    ExpectRecord(DataManager::StoredData(), Data{});
    // The setting applies to explicit loads as well, even though the file is there.
    EXPECT_FALSE(skipping.Load<Data>("data").has_value());
    // Saving is not skipped: the defaults in memory replace the sample on disk, as the ordinary
    // store below finds.
    skipping.Save();
    EXPECT_FALSE(Has("data.tmp"));

    MakeStore();
    ExpectRecord(DataManager::StoredData(), Data{});
}

TEST_F(PersistenceTest, SkipLoadStillFinishesAnInterruptedSave) {
    // The file holds the older record and the twin the newer one, as if a save had stopped before
    // the swap.
    WriteJson("data.dat", TALMO::ToJsonText(Sample(1)));
    WriteJson("data.tmp", TALMO::ToJsonText(Sample(2)));
    CapturingLogSink log;
    MakeStore(/*skipLoad=*/true);
    EXPECT_EQ(log.Count(LogLevel::Warning, kRecovered), 1);
    // The twin has been moved into place, but its contents are not read into this store. The next,
    // ordinary store finds the count of 2.
    EXPECT_EQ(DataManager::StoredData().gamesPlayed, 0);
    EXPECT_FALSE(Has("data.tmp"));
    MakeStore();
    EXPECT_EQ(DataManager::StoredData().gamesPlayed, 2);
}

TEST_F(PersistenceTest, LeftoverTwinIsPromotedOnlyWhenComplete) {
    const std::string one = Scramble(TALMO::ToJsonText(Sample(1)));
    const std::string two = Scramble(TALMO::ToJsonText(Sample(2)));
    // Without its last five bytes the JSON has no end, which marks the twin as incomplete.
    const std::string torn = two.substr(0, two.size() - 5);
    struct Case {
        const char* what;
        // A pointer, so that having no file can be told from having an empty one.
        const std::string* file;  // null: no data.dat
        std::string twin;
        int32_t expectedGames;  // 0: the defaults
    } cases[] = {
        {"complete twin replaces the file", &one, two, 2},
        {"torn twin is dropped, the file is read", &one, torn, 1},
        {"empty twin is dropped", &one, "", 1},
        {"complete twin without a file moves into place", nullptr, two, 2},
        {"torn twin without a file leaves the defaults", nullptr, torn, 0},
        {"complete twin replaces a damaged file", &torn, two, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left behind; the cases without a file depend on it.
        std::filesystem::remove(PathOf("data.dat"));
        if (c.file) WriteRaw("data.dat", *c.file);
        WriteRaw("data.tmp", c.twin);
        CapturingLogSink log;
        MakeStore();
        EXPECT_EQ(log.Count(LogLevel::Warning, kRecovered), 1);
        // No error is logged even when the file itself was damaged, because the complete twin
        // replaces it before anything is read.
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_FALSE(Has("data.tmp"));
        ExpectRecord(DataManager::StoredData(), c.expectedGames ? Sample(c.expectedGames) : Data{});
    }
}

TEST_F(PersistenceTest, NamesAreLowerCasedAndTakeTheExtension) {
    DataManager& store = MakeStore();
    // The extension is added even when the name seems to have one, so admob.dat becomes
    // admob.dat.dat.
    EXPECT_EQ(store.GetPathForName("admob.dat"), folder.string() + "/admob.dat.dat");
    EXPECT_EQ(store.GetTmpPathForName("admob.dat"), folder.string() + "/admob.dat.tmp");
    // The path builders take the name as given; saves and loads lower-case it first.
    EXPECT_EQ(store.GetPathForName("Data"), folder.string() + "/Data.dat");
    EXPECT_EQ(store.InternalStoragePath(), folder.string());

    store.Save("ADMOB.dat", Sample(3));
    EXPECT_TRUE(Has("admob.dat.dat"));
    // Another spelling of the name reaches the same file, since both are put into lower case.
    std::optional<Data> loaded = store.Load<Data>("Admob.Dat");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->gamesPlayed, 3);

    store.Save("DATA", Sample(4));
    EXPECT_TRUE(Has("data.dat"));
    EXPECT_EQ(store.Load<Data>("data")->gamesPlayed, 4);
    // A name that was not saved gives an empty result.
    EXPECT_FALSE(store.Load<Data>("nothing").has_value());

    WriteRaw("data.tmp", "twin");
    store.Delete("Data");
    EXPECT_FALSE(Has("data.dat"));
    EXPECT_TRUE(Has("data.tmp"));  // the twin is left alone
    // The file is already gone by now, and deleting it again must not throw.
    EXPECT_NO_THROW(store.Delete("data"));
}

TEST_F(PersistenceTest, SavesNeverRewriteTheStoredFileInPlace) {
    DataManager& store = MakeStore();
    store.Save("data", Sample(1));
    EXPECT_TRUE(Has("data.dat"));
    EXPECT_FALSE(Has("data.tmp"));
    const std::string first = platform::Storage::ReadBytes(PathOf("data.dat"));

    // A second name for the first file: a save that wrote into that file would show through it.
    std::filesystem::create_hard_link(PathOf("data.dat"), PathOf("first"));
    store.Save("data", Sample(2));
    // The second name still leads to the old bytes, so the new record came in as a separate file
    // that took over the name.
    EXPECT_EQ(platform::Storage::ReadBytes(PathOf("first")), first);
    EXPECT_EQ(store.Load<Data>("data")->gamesPlayed, 2);
    EXPECT_FALSE(Has("data.tmp"));
}

TEST_F(PersistenceTest, ScramblingIsItsOwnInverseAndCyclesTheKey) {
    const std::array<uint8_t, 9> key{0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0xF8};
    // A zero unit comes out as the key byte itself, so the result lays the key bare.
    const std::u16string zeros(20, u'\0');
    const std::u16string pattern = DataManager::EncryptOrDecrypt(zeros, key);
    ASSERT_EQ(pattern.size(), 20u);
    // The key starts over after nine units: unit 9 meets key byte 0 again, and unit 19 meets key
    // byte 1.
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(pattern[i], key[i < 9 ? i : i < 18 ? i - 9 : i - 18]) << i;

    // Covers units above one byte and a surrogate pair, because scrambling works on UTF-16 units
    // and not on characters.
    const std::u16string text = u"{\"userId\":\"\u00e9\u4e2d\U0001F680\"}";
    EXPECT_EQ(DataManager::EncryptOrDecrypt(DataManager::EncryptOrDecrypt(text, key), key), text);
    // Without this check, a function that returned its input unchanged would pass the one before.
    EXPECT_NE(DataManager::EncryptOrDecrypt(text, key), text);
    EXPECT_EQ(DataManager::EncryptOrDecrypt(u"", key), u"");
}

TEST_F(PersistenceTest, UnitsThatScrambleToZeroSurviveTheFile) {
    // Put, where the key allows it, the very character its key byte scrambles to 0.
    const auto key = settings::SaveFileKey();
    Data record;
    // Nine letters in a row meet each of the nine key bytes once, wherever the id begins in the
    // text.
    record.userId = std::string(9, 'a');
    const std::string json = TALMO::ToJsonText(record);
    const size_t at = json.find(record.userId);
    int zeros = 0;
    for (size_t i = 0; i < 9; ++i) {
        // The key runs over the whole JSON text, so the byte for this letter depends on where the
        // id begins.
        const uint8_t k = key[(at + i) % 9];
        // Only printable characters that JSON writes as they are will do. An escape would take
        // more than one place and shift the letters after it to other key bytes.
        if (k >= 0x20 && k < 0x7F && k != '"' && k != '\\') {
            record.userId[i] = static_cast<char>(k);
            ++zeros;
        }
    }
    if (zeros == 0) GTEST_SKIP() << "the configured key has no printable byte";

    DataManager& store = MakeStore();
    store.Save("data", record);
    const std::string bytes = platform::Storage::ReadBytes(PathOf("data.dat"));
    // Other characters of the text may happen to scramble to zero too, so the count is a lower
    // bound.
    EXPECT_GE(std::count(bytes.begin(), bytes.end(), '\0'), zeros);
    EXPECT_EQ(bytes, Scramble(TALMO::ToJsonText(record)));
    ASSERT_TRUE(store.Load<Data>("data").has_value());
    EXPECT_EQ(store.Load<Data>("data")->userId, record.userId);
}

TEST_F(PersistenceTest, WithoutAStorageFolderNothingIsWrittenAnywhere) {
    WriteRaw("file", "a file where the folder would be");
    // A folder cannot be made beneath a regular file, so the store is left without one.
    platform::Storage::SetDataDir(PathOf("file/blockfall"));
    // Remembers whether the file was already there, so the check at the end judges only what this
    // test did.
    const bool rootHadOne = std::filesystem::exists("/data.dat");

    CapturingLogSink log;
    DataManager& store = MakeStore();
    EXPECT_GE(log.Count(LogLevel::Warning, "Error fetching native Android internal storage dir: ", true), 1);
    ExpectRecord(DataManager::StoredData(), Data{});
    EXPECT_EQ(store.InternalStoragePath(), "");
    // With an empty folder the path points to the root of the file system, and that is the place a
    // save must not write to.
    EXPECT_EQ(store.GetPathForName("data"), "/data.dat");

    DataManager::StoredData().gamesPlayed = 5;
    // Drops the messages from the start, so the count below covers the save alone.
    log.Clear();
    EXPECT_NO_THROW(store.Save());
    EXPECT_EQ(log.Count(LogLevel::Warning, kSkipped), 1);
    EXPECT_EQ(DataManager::StoredData().gamesPlayed, 5);
    EXPECT_FALSE(store.Load<Data>("data").has_value());
    EXPECT_NO_THROW(store.Delete("data"));
    EXPECT_EQ(std::filesystem::exists("/data.dat"), rootHadOne);
}

TEST_F(PersistenceTest, TheLatestStoreIsTheReachableOne) {
    MakeStore();
    DataManager* first = DataManager::Instance();
    DataManager* second = nullptr;
    // Two stores in one scene: the one added last becomes the instance.
    scene->Load([&](platform::Scene& s) {
        s.CreateObject("A").AddComponent<DataManager>();
        second = &s.CreateObject("B").AddComponent<DataManager>();
    });
    EXPECT_NE(first, second);
    EXPECT_EQ(DataManager::Instance(), second);
    scene.reset();
    // Destroying the scene takes its stores with it, and the instance goes back to null instead of
    // pointing to a destroyed store.
    EXPECT_EQ(DataManager::Instance(), nullptr);
#ifndef NDEBUG
    // Expected only in builds where assertions are on, hence the condition around it.
    EXPECT_DEATH(DataManager::StoredData(), "there is no DataManager");
#endif
}

TEST(SaveKeyTest, AnOverrideMustBeEighteenHexDigits) {
    const char* outer = std::getenv("BLOCKFALL_SAVE_KEY");
    // Copied into a string because the pointer from getenv may stop being valid once the
    // environment changes.
    const std::optional<std::string> previous = outer ? std::optional<std::string>(outer) : std::nullopt;
    ::unsetenv("BLOCKFALL_SAVE_KEY");
    // Read while the variable is unset, so this is the key that a refused override has to fall
    // back to.
    const std::array<uint8_t, 9> builtIn = settings::SaveFileKey();
    // The first value mixes upper and lower case and is accepted. The signed and blank ones are 18
    // characters long and might pass a lenient number parser, so length alone is not enough. The
    // last two are a digit short and end in a letter that is not hexadecimal.
    struct Case {
        const char* value;
        std::array<uint8_t, 9> expected;
    } cases[] = {
        {"00ff10A0b1c2d3e4F5", {0x00, 0xff, 0x10, 0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5}},
        {"-1-1-1-1-1-1-1-1-1", builtIn},  // signs and blanks are not digits
        {" f f f f f f f f f", builtIn},
        {"+f+f+f+f+f+f+f+f+f", builtIn},
        {"00ff10a0b1c2d3e4f", builtIn},
        {"00ff10a0b1c2d3e4fg", builtIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ::setenv("BLOCKFALL_SAVE_KEY", c.value, 1);
        CapturingLogSink log;
        EXPECT_EQ(settings::SaveFileKey(), c.expected);
        // A refused value is reported with one warning, an accepted one with none.
        EXPECT_EQ(log.Count(LogLevel::Warning), c.expected == builtIn ? 1 : 0);
    }
    // Puts the environment back for the tests that follow. The checks above do not end the test
    // when they fail, so this point is still reached.
    if (previous)
        ::setenv("BLOCKFALL_SAVE_KEY", previous->c_str(), 1);
    else
        ::unsetenv("BLOCKFALL_SAVE_KEY");
}
