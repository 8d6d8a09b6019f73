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

void DataManager::Save() { Save(fileName, data); }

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

DataManager::Files DataManager::FilesFor(std::string_view name) const {
    assert(!name.empty() && "DataManager: a record needs a name to be stored under");
    assert(name.find('/') == std::string_view::npos &&
           "DataManager: a record name is a file name, not a path");
    // One folder for both paths, so a save or a load never spans two folders.
    const std::string lower = LowerCase(name);
    Files files;
    files.folder = InternalStoragePath();
    files.path = MakePath(files.folder, lower, fileExtension);
    files.tmpPath = MakePath(files.folder, lower, ".tmp");
    return files;
}

void DataManager::WriteText(std::string_view name, std::string_view json) {
    const Files files = FilesFor(name);
    if (files.folder.empty()) {
        platform::Log::Warning("No storage folder; the save was skipped and the record stays in memory.");
        return;
    }
    std::u16string units;
    units.reserve(json.size());
    for (char c : json) units += static_cast<char16_t>(static_cast<unsigned char>(c));
    const std::string bytes = ToUtf8(EncryptOrDecrypt(units, key));

    if (!FileExists(files.path) && !FileExists(files.tmpPath)) {
        // Nothing to lose yet: the first save goes straight to the file.
        platform::Storage::WriteBytes(files.path, bytes);
    } else {
        // The twin is complete on the disk before it takes the file's place in one rename, so the
        // previous record stays whole until the new one is.
        platform::Storage::WriteBytes(files.tmpPath, bytes);
        platform::Storage::Rename(files.tmpPath, files.path);
    }
    platform::Storage::SyncFolder(files.folder);
}

std::optional<std::string> DataManager::ReadText(const std::string& path, std::string& error) const {
    std::u16string units;
    if (!FromUtf8(platform::Storage::ReadBytes(path), units)) {
        error = "the file is not UTF-8 text";
        return std::nullopt;
    }
    return ToUtf8(EncryptOrDecrypt(units, key));
}

void DataManager::FinishRecovery(const Files& files, bool twinComplete) {
    // A complete twin is the newer record (the save stopped before its rename); a torn one is
    // dropped so that the file it was meant to replace is read.
    if (twinComplete)
        platform::Storage::Rename(files.tmpPath, files.path);
    else
        platform::Storage::Delete(files.tmpPath);
    platform::Storage::SyncFolder(files.folder);
    platform::Log::Warning("Incomplete save file write found, recovery was attempted");
}

bool DataManager::FileExists(const std::string& path) { return platform::Storage::Exists(path); }

void DataManager::LogUnreadable(const std::string& path, const std::string& error) {
    platform::Log::Error("The save file " + path + " could not be read and is ignored: " + error);
}

}  // namespace TALMO
