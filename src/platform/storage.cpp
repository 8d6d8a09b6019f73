/*
 * Wraps POSIX and std::filesystem calls on the save folder so that a failed file operation
 * surfaces as a Failure carrying the operation, the path and the system's error code. Each
 * operation first passes through Enter, where an installed hook can step in, and then touches the
 * disk. DataDir reports its trouble differently, as text in the returned Folder. The configured
 * folder, the hook and the sync listener are process-wide and have no lock, so set them before
 * other threads use storage.
 */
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

void (*syncListener)(const std::string&) = nullptr;

FaultHook& Hook() {
    static FaultHook hook;
    return hook;
}

// Runs before the disk is touched, so a hook that throws makes the operation fail with nothing
// changed.
void Enter(Operation op, const std::string& path) {
    if (Hook()) Hook()(op, path);
}

// Call it straight after the failing system call: it reads errno, which a later call may
// overwrite.
[[noreturn]] void ThrowErrno(Operation op, const std::string& path) {
    throw Failure(op, path, std::error_code(errno, std::generic_category()));
}

// Runs a std::filesystem call, turning its exception into a Failure.
template <typename F>
auto Guarded(Operation op, const std::string& path, F&& call) {
    // Outside the try, so whatever the hook throws reaches the caller unchanged.
    Enter(op, path);
    try {
        return call();
    } catch (const fs::filesystem_error& e) {
        throw Failure(op, path, e.code());
    }
}

const char* Verb(Operation op) {
    switch (op) {
        case Operation::Exists:
            return "looking for";
        case Operation::Read:
            return "reading";
        case Operation::Write:
            return "writing";
        case Operation::Delete:
            return "deleting";
        case Operation::Rename:
            return "renaming";
        case Operation::SyncFolder:
            return "flushing to the disk the folder";
    }
    return "using";
}

// Closes a descriptor on every way out; Close() reports a failed close (a late write error).
class FileDescriptor {
  public:
    FileDescriptor(int fd, Operation op, const std::string& path) : fd(fd), op(op), path(path) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    int Get() const { return fd; }
    void Close() {
        int f = fd;
        // Cleared before closing: if the close fails, the destructor runs during unwinding and
        // must not close the same number again.
        fd = -1;
        if (::close(f) != 0) ThrowErrno(op, path);
    }

  private:
    int fd;
    Operation op;
    // A reference, so the caller's string has to outlive the descriptor.
    const std::string& path;
};

int OpenOrThrow(const std::string& path, int flags, Operation op) {
    int fd;
    // A signal can interrupt open, hence the retry. Mode 0600 matters only when O_CREAT makes a
    // new file.
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) ThrowErrno(op, path);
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

// The base class is initialised first, so the message is built from path before it is moved into
// where.
Failure::Failure(Operation operation, std::string path, std::error_code code)
    : std::system_error(code, std::string(Verb(operation)) + " " + path),
      op(operation),
      where(std::move(path)) {}

std::string Failure::Describe() const {
    // Lowers the first letter to fit mid-sentence: "No space left on device" ends up as "writing
    // /a/b failed: no space left on device".
    std::string reason = code().message();
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z')
        reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    return std::string(Verb(op)) + " " + where + " failed: " + reason;
}

FaultHook SetFaultHook(FaultHook hook) {
    FaultHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

void SetDataDir(std::string path) {
    // An empty path brings back the default folder. Others are made absolute, so a later change of
    // working directory does not move the saves; "/tmp/x/../save/" becomes "/tmp/save".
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
    // False when the folder already existed, in which case its permissions are left alone.
    const bool created = fs::create_directories(folder.path, ec);
    if (ec) return {{}, "cannot create " + folder.path + ": " + ec.message()};
    if (!fs::is_directory(folder.path, ec)) return {{}, folder.path + " is not a folder"};
    // Only the game reads its folder.
    if (created) fs::permissions(folder.path, fs::perms::owner_all, fs::perm_options::replace, ec);
    return folder;
}

bool Exists(const std::string& path) {
    return Guarded(Operation::Exists, path, [&] { return fs::exists(path); });
}

std::string ReadBytes(const std::string& path) {
    Enter(Operation::Read, path);
    FileDescriptor fd(OpenOrThrow(path, O_RDONLY, Operation::Read), Operation::Read, path);
    std::string bytes;
    char chunk[4096];
    for (;;) {
        ssize_t n = ::read(fd.Get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowErrno(Operation::Read, path);
        if (n == 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    return bytes;
}

// Truncates in place, so a failure midway leaves a partial file under this name.
void WriteBytes(const std::string& path, std::string_view bytes) {
    Enter(Operation::Write, path);
    FileDescriptor fd(OpenOrThrow(path, O_WRONLY | O_CREAT | O_TRUNC, Operation::Write), Operation::Write,
                      path);
    while (!bytes.empty()) {
        ssize_t n = ::write(fd.Get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowErrno(Operation::Write, path);
        // write may take fewer bytes than offered: if 4096 of 10000 are taken, the next pass
        // offers the remaining 5904.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    if (::fsync(fd.Get()) != 0) ThrowErrno(Operation::Write, path);
    // Closed explicitly because the destructor ignores the result of close.
    fd.Close();
}

// Returns false, without a Failure, when there was nothing to delete.
bool Delete(const std::string& path) {
    return Guarded(Operation::Delete, path, [&] { return fs::remove(path); });
}

// An existing file at to is replaced; a Failure names only from.
void Rename(const std::string& from, const std::string& to) {
    Guarded(Operation::Rename, from, [&] { fs::rename(from, to); });
}

// Flushes the folder's own entries, which is what makes a preceding create, rename or delete in it
// last through a power cut. The listener hears only of flushes that succeeded.
void SyncFolder(const std::string& folder) {
    Enter(Operation::SyncFolder, folder);
    FileDescriptor fd(OpenOrThrow(folder, O_RDONLY | O_DIRECTORY, Operation::SyncFolder),
                      Operation::SyncFolder, folder);
    if (::fsync(fd.Get()) != 0) ThrowErrno(Operation::SyncFolder, folder);
    fd.Close();
    if (syncListener) syncListener(folder);
}

void SetSyncListener(void (*listener)(const std::string& folder)) { syncListener = listener; }

}  // namespace platform::Storage
