// The save-data store: holds the save record in memory and writes and reads it, and any other record
// with a JSON form, as scrambled text files in the game's private data folder.
//
// A record type T can be stored when it lists its fields for platform/json.h (a JsonFields member
// template). A record is default-constructed before it is read, so a key missing from the file keeps
// the default.
//
// Files: the name, lower-cased, plus fileExtension ("data" -> data.dat); a save that replaces a file
// writes the lower-cased name + ".tmp" first and then renames it over the file, so a save cut short
// at any moment leaves either the old record or the new one, never neither.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "persistence/data.h"
#include "platform/json.h"
#include "platform/scene.h"

namespace TALMO {

class DataManager : public platform::Component {
  public:
    // Authored settings, set by the scene before the store is created.
    std::string fileName = "data";       // the name the save record is stored under
    std::string fileExtension = ".dat";  // appended to every stored name
    bool skipLoad = false;               // every load finds nothing (a warning says so at creation)

    DataManager();
    ~DataManager() override;

    // The store created last, or null while there is none.
    static DataManager* Instance();
    // The save record of Instance(). A store must exist (the scene creates it first).
    static Data& StoredData();

    // Writes the save record: Save(fileName, record).
    void Save();
    // Writes record under name (not empty). Without a data folder the save is skipped with a warning.
    // File-system failures throw (std::system_error) and leave the previous file in place.
    template <platform::json::Record T>
    void Save(std::string_view name, const T& record);

    // Reads the record stored under name (not empty): none when skipLoad is set, the file is missing,
    // there is no data folder, or the file does not read back as a T (an error is logged then).
    // First finishes a save that was cut short: a complete leftover twin replaces the file, a torn one
    // is dropped (the warning "Incomplete save file write found, recovery was attempted" either way),
    // even when skipLoad is set. File-system failures throw.
    template <platform::json::Record T>
    std::optional<T> Load(std::string_view name);
    // Loads the save record: a record read back replaces the one in memory; none leaves it as it was.
    void Load();
    // Deletes the file of name (lower-cased) if there is one; its twin is left alone.
    void Delete(std::string_view name);

    // storage folder + "/" + name (as given) + fileExtension.
    std::string GetPathForName(std::string_view name) const;
    // storage folder + "/" + name (as given) + ".tmp".
    std::string GetTmpPathForName(std::string_view name) const;
    // The data folder, asked for afresh; empty (and a warning logged) when it cannot be had.
    std::string InternalStoragePath() const;

    // Unit i of the result is text unit i XOR key[i % key size]; applying it twice gives text back.
    static std::u16string EncryptOrDecrypt(std::u16string_view text, std::span<const uint8_t> key);

  protected:
    void Awake() override;

  private:
    struct Files {
        std::string folder;  // empty: nowhere to store
        std::string path;
        std::string tmpPath;
    };

    Files FilesFor(std::string_view name) const;
    void WriteText(std::string_view name, std::string_view json);
    // The unscrambled text of a file; none (and why in error) when it is not UTF-8.
    std::optional<std::string> ReadText(const std::string& path, std::string& error) const;
    template <typename T>
    bool ReadRecord(const std::string& path, T& record, std::string& error) const;
    void FinishRecovery(const Files& files, bool twinComplete);
    static bool FileExists(const std::string& path);
    static void LogUnreadable(const std::string& path, const std::string& error);
    // The folder of the game's private files (the platform's data folder on the desktop).
    std::string GetAndroidInternalStoragePath() const;

    std::array<uint8_t, 9> key;
    Data data;
    static inline DataManager* instance = nullptr;
};

template <platform::json::Record T>
void DataManager::Save(std::string_view name, const T& record) {
    WriteText(name, platform::json::WriteRecord(record));
}

template <platform::json::Record T>
std::optional<T> DataManager::Load(std::string_view name) {
    const Files files = FilesFor(name);
    if (files.folder.empty()) return std::nullopt;
    if (FileExists(files.tmpPath)) {
        T probe{};
        std::string ignored;
        FinishRecovery(files, ReadRecord(files.tmpPath, probe, ignored));
    }
    if (skipLoad || !FileExists(files.path)) return std::nullopt;
    T record{};
    std::string error;
    if (!ReadRecord(files.path, record, error)) {
        LogUnreadable(files.path, error);
        return std::nullopt;
    }
    return record;
}

template <typename T>
bool DataManager::ReadRecord(const std::string& path, T& record, std::string& error) const {
    std::optional<std::string> text = ReadText(path, error);
    return text && platform::json::ReadRecord(*text, record, error);
}

}  // namespace TALMO
