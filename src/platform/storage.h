// The game's private files folder and whole-file operations on it.
//
// The folder is the one given to SetDataDir (the executables' --data-dir option), else
// $XDG_DATA_HOME/blockfall, else $HOME/.local/share/blockfall. It is created when missing.
// The file operations throw Storage::Failure (a std::system_error that names the operation and the
// path) when the file system fails.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform::Storage {

// The file operations, as named in a Failure and seen by a fault hook.
enum class Operation { Exists, Read, Write, Delete, Rename, SyncFolder };

// A file operation that the file system refused: which one, on which path, and the system's code.
class Failure : public std::system_error {
  public:
    Failure(Operation operation, std::string path, std::error_code code);
    Operation operation() const { return op; }
    const std::string& path() const { return where; }
    // In plain words, e.g. "reading /home/a/data.dat failed: input/output error".
    std::string Describe() const;

  private:
    Operation op;
    std::string where;
};

// Tests stand for a failing disk with a hook that runs before each file operation and may throw
// (a Failure, as the operation itself would). Returns the previous hook; an empty one removes it.
using FaultHook = std::function<void(Operation, const std::string& path)>;
FaultHook SetFaultHook(FaultHook hook);

// Uses path as the data folder from now on; the empty text goes back to the default. A relative path
// is taken from the current working directory at the time of the call.
void SetDataDir(std::string path);

// The outcome of asking for the data folder: the absolute folder, or an empty one and why not.
struct Folder {
    std::string path;
    std::string error;
};
// Asked afresh on every call (nothing cached); creates the folder (and its parents) when missing.
Folder DataDir();

// True when something exists at path. Throws when the file system cannot tell.
bool Exists(const std::string& path);
// The whole content of the file, byte for byte (zero bytes included).
std::string ReadBytes(const std::string& path);
// Creates or truncates the file, writes bytes and flushes them to the disk (fsync) before returning.
void WriteBytes(const std::string& path, std::string_view bytes);
// Removes the file; false when there was none.
bool Delete(const std::string& path);
// Moves from onto to (the hook sees from), replacing what is at to in one step (rename(2): never half of
// each).
void Rename(const std::string& from, const std::string& to);
// Flushes the folder's entries (new, removed and renamed names) to the disk, then tells the sync
// listener, if one is set.
void SyncFolder(const std::string& folder);
// Called with the folder after every SyncFolder: a backend whose files live in memory (the browser
// build) copies them to lasting storage then. Null (the default) for none.
void SetSyncListener(void (*listener)(const std::string& folder));

}  // namespace platform::Storage
