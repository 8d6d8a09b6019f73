#include "platform/storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform::Storage {
namespace {

std::string& ConfiguredDir() {
    static std::string dir;
    return dir;
}

[[noreturn]] void ThrowErrno(const char* what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), std::string(what) + " " + path);
}

// Closes a descriptor on every way out; Close() reports a failed close (a late write error).
class FileDescriptor {
  public:
    FileDescriptor(int fd, const std::string& path) : fd(fd), path(path) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    int Get() const { return fd; }
    void Close() {
        int f = fd;
        fd = -1;
        if (::close(f) != 0) ThrowErrno("close", path);
    }

  private:
    int fd;
    const std::string& path;
};

int OpenOrThrow(const std::string& path, int flags, const char* what) {
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) ThrowErrno(what, path);
    return fd;
}

// The default folder: XDG says a relative XDG_DATA_HOME is to be ignored.
Folder DefaultDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return {(fs::path(xdg) / "blockfall").string(), {}};
    if (const char* home = std::getenv("HOME"); home && *home)
        return {(fs::path(home) / ".local" / "share" / "blockfall").string(), {}};
    return {{}, "neither XDG_DATA_HOME nor HOME is set"};
}

}  // namespace

void SetDataDir(std::string path) {
    if (!path.empty()) {
        std::error_code ec;
        fs::path absolute = fs::absolute(path, ec);
        if (!ec) path = absolute.lexically_normal().string();
        while (path.size() > 1 && path.back() == '/') path.pop_back();
    }
    ConfiguredDir() = std::move(path);
}

Folder DataDir() {
    Folder folder = ConfiguredDir().empty() ? DefaultDir() : Folder{ConfiguredDir(), {}};
    if (folder.path.empty()) return folder;

    std::error_code ec;
    const bool created = fs::create_directories(folder.path, ec);
    if (ec) return {{}, "cannot create " + folder.path + ": " + ec.message()};
    if (!fs::is_directory(folder.path, ec)) return {{}, folder.path + " is not a folder"};
    // Only the game reads its folder.
    if (created) fs::permissions(folder.path, fs::perms::owner_all, fs::perm_options::replace, ec);
    return folder;
}

bool Exists(const std::string& path) { return fs::exists(path); }

std::string ReadBytes(const std::string& path) {
    FileDescriptor fd(OpenOrThrow(path, O_RDONLY, "open"), path);
    std::string bytes;
    char chunk[4096];
    for (;;) {
        ssize_t n = ::read(fd.Get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowErrno("read", path);
        if (n == 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    return bytes;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    FileDescriptor fd(OpenOrThrow(path, O_WRONLY | O_CREAT | O_TRUNC, "create"), path);
    while (!bytes.empty()) {
        ssize_t n = ::write(fd.Get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowErrno("write", path);
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    if (::fsync(fd.Get()) != 0) ThrowErrno("fsync", path);
    fd.Close();
}

bool Delete(const std::string& path) { return fs::remove(path); }

void Rename(const std::string& from, const std::string& to) { fs::rename(from, to); }

void SyncFolder(const std::string& folder) {
    FileDescriptor fd(OpenOrThrow(folder, O_RDONLY | O_DIRECTORY, "open folder"), folder);
    if (::fsync(fd.Get()) != 0) ThrowErrno("fsync", folder);
    fd.Close();
}

}  // namespace platform::Storage
