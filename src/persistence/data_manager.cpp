#include "persistence/data_manager.h"

#include <cassert>

#include "platform/log.h"
#include "platform/storage.h"
#include "settings.h"

namespace TALMO {
namespace {

std::string LowerCase(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string MakePath(std::string_view folder, std::string_view name, std::string_view extension) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size() + extension.size());
    path.append(folder).append("/").append(name).append(extension);
    return path;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// UTF-16 units to UTF-8 bytes. A unit 0 becomes a zero byte like any other; a lone surrogate (which
// scrambling an ASCII text never makes) becomes U+FFFD.
std::string ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size() * 2);
    for (size_t i = 0; i < units.size(); ++i) {
        char16_t u = units[i];
        if (IsHighSurrogate(u) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

// Strict UTF-8 to UTF-16 units: false on a truncated, overlong or otherwise malformed sequence.
bool FromUtf8(std::string_view bytes, std::u16string& units) {
    units.clear();
    units.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int extra;
        char32_t c;
        if (lead < 0x80) {
            extra = 0;
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            c = lead & 0x07;
        } else
            return false;
        if (bytes.size() - i <= static_cast<size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        if ((extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
            (extra == 3 && (c < 0x10000 || c > 0x10FFFF)))
            return false;
        if (c >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(c);
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

}  // namespace

DataManager::DataManager() : key(settings::SaveFileKey()) {}

DataManager::~DataManager() {
    if (instance == this) instance = nullptr;
}

DataManager* DataManager::Instance() { return instance; }

Data& DataManager::StoredData() {
    assert(instance &&
           "DataManager::StoredData: there is no DataManager; the scene must create one "
           "before any component reads the save record");
    return instance->data;
}

void DataManager::Awake() {
    instance = this;
    if (skipLoad) platform::Log::Warning("Skip load is true. Is this what you want?");
    data = Data{};
    Load();
}

bool DataManager::Save() {
    platform::json::Value value = platform::json::ToValue(data);
    const bool saved = SaveValue(fileName, value, platform::json::ToValue(Data{}));
    // Numbers that were put back are put back in memory too, so the game goes on from them.
    std::string ignored;
    platform::json::FromValue(value, data, ignored);
    return saved;
}

void DataManager::Load() {
    if (std::optional<Data> loaded = Load<Data>(fileName)) data = std::move(*loaded);
}

void DataManager::Delete(std::string_view name) {
    const Files files = FilesFor(name);
    if (files.folder.empty()) return;
    if (FileExists(files.path)) platform::Storage::Delete(files.path);
}

std::string DataManager::GetPathForName(std::string_view name) const {
    return MakePath(InternalStoragePath(), name, fileExtension);
}

std::string DataManager::GetTmpPathForName(std::string_view name) const {
    return MakePath(InternalStoragePath(), name, ".tmp");
}

std::string DataManager::InternalStoragePath() const { return GetAndroidInternalStoragePath(); }

std::string DataManager::GetAndroidInternalStoragePath() const {
    platform::Storage::Folder folder = platform::Storage::DataDir();
    if (!folder.error.empty())
        platform::Log::Warning("Error fetching native Android internal storage dir: " + folder.error);
    return folder.path;
}

std::u16string DataManager::EncryptOrDecrypt(std::u16string_view text, std::span<const uint8_t> key) {
    std::u16string out(text);
    if (key.empty()) return out;
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char16_t>(out[i] ^ key[i % key.size()]);
    return out;
}

std::string DataManager::Scramble(std::string_view json, std::span<const uint8_t> key) {
    std::u16string units;
    units.reserve(json.size());
    for (char c : json) units += static_cast<char16_t>(static_cast<unsigned char>(c));
    return ToUtf8(EncryptOrDecrypt(units, key));
}

std::optional<std::string> DataManager::Unscramble(std::string_view bytes, std::span<const uint8_t> key,
                                                   std::string& error) {
    std::u16string units;
    if (!FromUtf8(bytes, units)) {
        error = "the file is not UTF-8 text";
        return std::nullopt;
    }
    return ToUtf8(EncryptOrDecrypt(units, key));
}

DataManager::Files DataManager::FilesFor(std::string_view name) const {
    assert(!name.empty() && "DataManager: a record needs a name to be stored under");
    assert(name.find('/') == std::string_view::npos &&
           "DataManager: a record name is a file name, not a path");
    // One folder for both paths, so a save or a load never spans two folders.
    Files names;
    names.name = LowerCase(name);
    names.folder = InternalStoragePath();
    names.path = MakePath(names.folder, names.name, fileExtension);
    names.tmpPath = MakePath(names.folder, names.name, ".tmp");
    return names;
}

DataManager::FileState& DataManager::StateOf(const Files& names) {
    auto it = files.find(names.name);
    if (it == files.end()) it = files.emplace(names.name, FileState{}).first;
    return it->second;
}

bool DataManager::SaveValue(std::string_view name, platform::json::Value& value,
                            const platform::json::Value& fallback) {
    const Files names = FilesFor(name);
    if (names.folder.empty()) {
        platform::Log::Warning("No storage folder; the save was skipped and the record stays in memory.");
        onSaveFailed.Invoke("there is no folder to keep saves in");
        return false;
    }
    FileState& state = StateOf(names);
    if (!state.unreadable.empty()) {
        platform::Log::Warning(
            "The save of \"" + names.name + "\" was skipped and stays in memory: " + names.path +
            " could not be read at start (" + state.unreadable + "), and a save would replace it.");
        onSaveFailed.Invoke("the save file " + names.path +
                            " could not be read at start, and is kept as it is");
        return false;
    }
    for (const std::string& place :
         platform::json::ReplaceNonFinite(value, state.lastStored ? *state.lastStored : fallback))
        platform::Log::Error("The record \"" + names.name + "\" holds a number that is not finite at " +
                             place + "; the last finite value stored there was saved in its place.");
    const std::string bytes = Scramble(platform::json::ToText(value), key);

    try {
        if (state.damaged && FileExists(names.path)) {
            // Kept under a name of its own, so that a player or a maintainer can still recover it.
            std::string kept = names.path + ".unreadable";
            for (int n = 2; FileExists(kept); ++n) kept = names.path + ".unreadable-" + std::to_string(n);
            platform::Storage::Rename(names.path, kept);
            platform::Log::Warning("The unreadable save file " + names.path + " was kept as " + kept +
                                   " before the new save replaced it.");
        }
        state.damaged = false;
        if (!FileExists(names.path) && !FileExists(names.tmpPath)) {
            // Nothing to lose yet: the first save goes straight to the file.
            platform::Storage::WriteBytes(names.path, bytes);
        } else {
            // The twin is complete on the disk before it takes the file's place in one rename, so the
            // previous record stays whole until the new one is.
            platform::Storage::WriteBytes(names.tmpPath, bytes);
            platform::Storage::Rename(names.tmpPath, names.path);
        }
    } catch (const platform::Storage::Failure& failure) {
        platform::Log::Error("The save of \"" + names.name + "\" failed (" + failure.Describe() +
                             "); the record stays in memory and goes out with the next save that succeeds.");
        onSaveFailed.Invoke(failure.Describe());
        return false;
    }
    state.lastStored = value;
    try {
        platform::Storage::SyncFolder(names.folder);
    } catch (const platform::Storage::Failure& failure) {
        // The new file is in place; only the moment the folder reaches the disk is left to the system.
        platform::Log::Warning("The save of \"" + names.name + "\" is in place, but " + failure.Describe() +
                               "; the system will write the folder out in its own time.");
    }
    return true;
}

void DataManager::FinishRecovery(const Files& names, bool twinComplete) {
    // A complete twin is the newer record (the save stopped before its rename); a torn one is
    // dropped so that the file it was meant to replace is read.
    if (twinComplete)
        platform::Storage::Rename(names.tmpPath, names.path);
    else
        platform::Storage::Delete(names.tmpPath);
    platform::Storage::SyncFolder(names.folder);
    platform::Log::Warning("Incomplete save file write found, recovery was attempted");
}

void DataManager::LoadFailed(const Files& names, const platform::Storage::Failure& failure) {
    FileState& state = StateOf(names);
    state.unreadable = failure.Describe();
    state.damaged = false;
    platform::Log::Error("The save file " + names.path + " could not be loaded (" + state.unreadable +
                         "); the game goes on without it, and saves of \"" + names.name +
                         "\" stay in memory this run so that the file is not replaced.");
}

void DataManager::LoadDamaged(const Files& names, const std::string& error) {
    FileState& state = StateOf(names);
    state.unreadable.clear();
    state.damaged = true;
    state.lastStored.reset();
    platform::Log::Error("The save file " + names.path +
                         " is damaged or was written with another key, and is ignored (" + error + ").");
}

void DataManager::LoadSucceeded(const Files& names, std::optional<platform::json::Value> stored) {
    FileState& state = StateOf(names);
    state.unreadable.clear();
    state.damaged = false;
    state.lastStored = std::move(stored);
}

bool DataManager::FileExists(const std::string& path) { return platform::Storage::Exists(path); }

}  // namespace TALMO
