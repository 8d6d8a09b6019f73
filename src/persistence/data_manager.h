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
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "persistence/data.h"
#include "platform/event.h"
#include "platform/json.h"
#include "platform/scene.h"
#include "platform/storage.h"

namespace TALMO {

class DataManager : public platform::Component {
  public:
    // Authored settings, set by the scene before the store is created.
    std::string fileName = "data";       // the name the save record is stored under
    std::string fileExtension = ".dat";  // appended to every stored name
    bool skipLoad = false;               // every load finds nothing (a warning says so at creation)

    // Raised when a save did not reach the disk (failed or skipped), with why in plain words, so the
    // game can tell the player and not only the log.
    platform::Event<const std::string&> onSaveFailed;

    DataManager();
    ~DataManager() override;

    // The store created last, or null while there is none.
    static DataManager* Instance();
    // The save record of Instance(). A store must exist (the scene creates it first).
    static Data& StoredData();

    // Writes the save record: Save(fileName, record). A number in it that is not finite is put back
    // to the last finite value stored there, in memory too.
    bool Save();
    // Writes record under name (not empty). Gives true once the new file is in place. Never throws:
    // a failure is logged in plain words and the record stays in memory, to go out with the next save
    // that succeeds. Skipped, with a warning that says why, when there is no data folder or when the
    // load of that name failed this run (the file it could not read is never written over). A file
    // that was read but could not be decoded is first kept aside as "<file>.unreadable" (or
    // ".unreadable-2", ...). A number that is not finite is saved as the last finite value stored at
    // its place (else the default), with an error line.
    template <platform::json::Record T>
    bool Save(std::string_view name, const T& record);

    // Reads the record stored under name (not empty): none when skipLoad is set, the file is missing,
    // there is no data folder, or the file does not read back as a T (an error is logged then).
    // First finishes a save that was cut short: a complete leftover twin replaces the file, a torn one
    // is dropped (the warning "Incomplete save file write found, recovery was attempted" either way),
    // even when skipLoad is set. A file-system failure gives none too, logged in plain words, and
    // saves of that name are then skipped until a load of it succeeds.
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
    // The bytes of a stored file holding the JSON text json (ASCII), scrambled with key.
    static std::string Scramble(std::string_view json, std::span<const uint8_t> key);
    // The JSON text held by the bytes of a stored file; none (and why in error) when they are not UTF-8.
    static std::optional<std::string> Unscramble(std::string_view bytes, std::span<const uint8_t> key,
                                                 std::string& error);
    // Reads the bytes of a stored file into record, as a load does; false with the reason in error.
    template <platform::json::Record T>
    static bool DecodeFile(std::string_view bytes, std::span<const uint8_t> key, T& record,
                           std::string& error) {
        std::optional<std::string> text = Unscramble(bytes, key, error);
        return text && platform::json::ReadRecord(*text, record, error);
    }

  protected:
    void Awake() override;

  private:
    struct Files {
        std::string name;    // lower-cased
        std::string folder;  // empty: nowhere to store
        std::string path;
        std::string tmpPath;
    };
    // What this store knows of one stored name.
    struct FileState {
        std::string unreadable;  // why the last load failed; saves are skipped while it is set
        bool damaged = false;    // read but not decoded: kept aside before a save replaces it
        std::optional<platform::json::Value> lastStored;  // the record as last read or written
    };

    Files FilesFor(std::string_view name) const;
    FileState& StateOf(const Files& files);
    // Writes value (its non-finite numbers replaced first, from the last stored value or fallback).
    bool SaveValue(std::string_view name, platform::json::Value& value,
                   const platform::json::Value& fallback);
    // Reads and decodes path; a file-system failure throws.
    template <typename T>
    bool ReadRecord(const std::string& path, T& record, std::string& error) const {
        return DecodeFile(platform::Storage::ReadBytes(path), key, record, error);
    }
    void FinishRecovery(const Files& files, bool twinComplete);
    // Logs a failed load in plain words and keeps saves of that name from replacing the file.
    void LoadFailed(const Files& files, const platform::Storage::Failure& failure);
    void LoadDamaged(const Files& files, const std::string& error);
    void LoadSucceeded(const Files& files, std::optional<platform::json::Value> stored);
    static bool FileExists(const std::string& path);
    // The folder of the game's private files (the platform's data folder on the desktop).
    std::string GetAndroidInternalStoragePath() const;

    std::array<uint8_t, 9> key;
    Data data;
    std::map<std::string, FileState, std::less<>> files;
    static inline DataManager* instance = nullptr;
};

template <platform::json::Record T>
bool DataManager::Save(std::string_view name, const T& record) {
    platform::json::Value value = platform::json::ToValue(record);
    return SaveValue(name, value, platform::json::ToValue(T{}));
}

template <platform::json::Record T>
std::optional<T> DataManager::Load(std::string_view name) {
    const Files names = FilesFor(name);
    if (names.folder.empty()) return std::nullopt;
    try {
        if (FileExists(names.tmpPath)) {
            T probe{};
            std::string ignored;
            FinishRecovery(names, ReadRecord(names.tmpPath, probe, ignored));
        }
        if (skipLoad || !FileExists(names.path)) {
            LoadSucceeded(names, std::nullopt);
            return std::nullopt;
        }
        T record{};
        std::string error;
        if (!ReadRecord(names.path, record, error)) {
            LoadDamaged(names, error);
            return std::nullopt;
        }
        LoadSucceeded(names, platform::json::ToValue(record));
        return record;
    } catch (const platform::Storage::Failure& failure) {
        LoadFailed(names, failure);
        return std::nullopt;
    }
}

}  // namespace TALMO
