/*
 * Runs Storage against the real file system, inside a fresh temporary folder for each test. The
 * first tests settle which data folder is chosen and how a failure to get one is reported: as text
 * in the returned Folder, not as an exception. The later ones cover reading, writing, renaming and
 * deleting whole files, where failures do throw std::system_error. The data folder option and the
 * environment are shared by the whole process, so the fixture and ScopedEnv put them back after
 * use.
 */
#include "platform/storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Sets (or, with nullopt, removes) an environment variable while it lives.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name(name) {
        // The old value is copied into a string, because the pointer from getenv may no longer be
        // valid once setenv or unsetenv has run.
        if (const char* old = std::getenv(name)) previous = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        // A variable that was not set before is removed again, which is not the same as leaving it
        // set but empty.
        if (previous)
            ::setenv(name, previous->c_str(), 1);
        else
            ::unsetenv(name);
    }

  private:
    // Kept as a bare pointer, so the name must outlive this object; the tests pass literals.
    const char* name;
    std::optional<std::string> previous;
};

class StorageTest : public ::testing::Test {
  protected:
    StorageTest() {
        std::string pattern = (fs::temp_directory_path() / "blockfall-storage-XXXXXX").string();
        // mkdtemp writes the unique name over the X characters in place, so it needs the string's
        // own writable buffer.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
    }
    ~StorageTest() override {
        Storage::SetDataDir("");
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, as an exception
        // leaving a destructor would end the program.
        fs::remove_all(root, ec);
    }
    std::string root;
};

}  // namespace

// The option is used as given, less its trailing slash, while the environment's folders get a
// blockfall folder of their own beneath them.
TEST_F(StorageTest, DataDirComesFromTheOptionThenXdgThenHome) {
    struct Case {
        const char* what;
        std::string dataDir;
        std::optional<std::string> xdg, home;
        std::string expected;
    } cases[] = {
        {"the option wins", root + "/given/deep/", root + "/xdg", root + "/home", root + "/given/deep"},
        {"XDG_DATA_HOME", "", root + "/xdg", root + "/home", root + "/xdg/blockfall"},
        {"a relative XDG_DATA_HOME is ignored", "", "relative/xdg", root + "/home",
         root + "/home/.local/share/blockfall"},
        {"HOME", "", std::nullopt, root + "/home", root + "/home/.local/share/blockfall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both variables must be set before the folder is asked for, and they are restored at the
        // end of each pass, so no case sees the values of another.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        Storage::SetDataDir(c.dataDir);
        Storage::Folder folder = Storage::DataDir();
        EXPECT_EQ(folder.error, "");
        EXPECT_EQ(folder.path, c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));  // made with its parents
        EXPECT_EQ(fs::status(c.expected).permissions(), fs::perms::owner_all);
    }
}

TEST_F(StorageTest, ARelativeOptionIsTakenFromTheWorkingFolderOfTheCall) {
    const fs::path previous = fs::current_path();
    fs::current_path(root);
    Storage::SetDataDir("some/./where");
    // Going back before DataDir is called shows that the path was made absolute when the option
    // was set; otherwise it would end up under the previous folder.
    fs::current_path(previous);
    Storage::Folder folder = Storage::DataDir();
    EXPECT_EQ(folder.path, root + "/some/where");
    EXPECT_TRUE(fs::is_directory(root + "/some/where"));
}

TEST_F(StorageTest, AFolderThatCannotBeHadGivesAnErrorText) {
    // A regular file stands where a parent folder would be needed, so the folder cannot be made.
    Storage::WriteBytes(root + "/file", "x");
    Storage::SetDataDir(root + "/file/sub");
    Storage::Folder folder = Storage::DataDir();
    EXPECT_EQ(folder.path, "");
    EXPECT_NE(folder.error, "");

    Storage::SetDataDir("");
    ScopedEnv xdg("XDG_DATA_HOME", std::nullopt), home("HOME", std::nullopt);
    folder = Storage::DataDir();
    EXPECT_EQ(folder.path, "");
    EXPECT_NE(folder.error, "");
}

TEST_F(StorageTest, WholeFilesKeepEveryByte) {
    const std::string path = root + "/f.bin";
    // The length is given because a plain literal would stop at the first zero byte, leaving just
    // the "a".
    const std::string bytes("a\0b\xc3\xa9\xff\0", 7);
    EXPECT_FALSE(Storage::Exists(path));
    Storage::WriteBytes(path, bytes);
    EXPECT_TRUE(Storage::Exists(path));
    EXPECT_EQ(Storage::ReadBytes(path), bytes);
    Storage::WriteBytes(path, "z");  // truncates
    EXPECT_EQ(Storage::ReadBytes(path), "z");
    Storage::WriteBytes(path, "");
    EXPECT_EQ(Storage::ReadBytes(path), "");

    Storage::WriteBytes(root + "/g", "new");
    Storage::Rename(root + "/g", path);  // replaces
    EXPECT_EQ(Storage::ReadBytes(path), "new");
    EXPECT_FALSE(Storage::Exists(root + "/g"));
    EXPECT_NO_THROW(Storage::SyncFolder(root));
    // The result tells whether there was something to delete; a missing file is not an error here.
    EXPECT_TRUE(Storage::Delete(path));
    EXPECT_FALSE(Storage::Delete(path));
}

TEST_F(StorageTest, FileSystemFailuresThrow) {
    // Caught by hand rather than with EXPECT_THROW, to look at the code and to see that the
    // message names the path.
    try {
        Storage::ReadBytes(root + "/missing");
        ADD_FAILURE() << "reading a missing file did not throw";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
        EXPECT_NE(std::string(e.what()).find(root + "/missing"), std::string::npos);
    }
    EXPECT_THROW(Storage::WriteBytes(root + "/no/folder/f", "x"), std::system_error);
    EXPECT_THROW(Storage::Rename(root + "/missing", root + "/other"), std::system_error);
    EXPECT_THROW(Storage::SyncFolder(root + "/missing"), std::system_error);
    // On POSIX systems a folder can often be opened for reading and fails only at the read itself,
    // so this covers a later step than the missing file does.
    fs::create_directory(root + "/dir");
    EXPECT_THROW(Storage::ReadBytes(root + "/dir"), std::system_error);
}
