#include "platform/web/web_storage.h"

#include <emscripten.h>

#include "platform/log.h"
#include "platform/storage.h"

// Copies the program's files to IndexedDB. One copy runs at a time; asks made meanwhile give one more
// copy after it. Module.blockfallStorage counts the asks (asked) and the finished copies (flushes);
// kept is the number of asks whose files are all in IndexedDB (the page's tests read them).
EM_JS(void, blockfall_flush_storage, (), {
    var s = Module.blockfallStorage;
    s.asked++;
    if (s.busy) {
        s.again = true;
        return;
    }
    s.busy = true;
    var run = function() {
        s.again = false;
        var covers = s.asked;
        FS.syncfs(
            false, function(err) {
                if (err) {
                    console.error("Could not keep the saves in the browser storage: " + err);
                } else {
                    s.flushes++;
                    s.kept = covers;
                }
                if (s.again) {
                    run();
                } else {
                    s.busy = false;
                }
            });
    };
    run();
});

// Mounts IndexedDB's copy at path and reads it in; then calls back blockfall_storage_ready(ok).
EM_JS(void, blockfall_mount_storage, (const char* folder), {
    var path = UTF8ToString(folder);
    Module.blockfallStorage = {busy : false, again : false, asked : 0, kept : 0, flushes : 0};
    try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        console.error("Could not mount the save folder " + path + ": " + e);
        setTimeout(
            function() { _blockfall_storage_ready(0); }, 0);
        return;
    }
    FS.syncfs(
        true, function(err) {
            if (err) console.error("Could not read the saves from the browser storage: " + err);
            _blockfall_storage_ready(err ? 0 : 1);
        });
});

namespace platform::web {
namespace {

StorageReady onReady = nullptr;

void FlushToBrowser(const std::string&) { blockfall_flush_storage(); }

}  // namespace

void MountPersistentFolder(const std::string& path, StorageReady ready) {
    onReady = ready;
    Storage::SetDataDir(path);
    Storage::SetSyncListener(FlushToBrowser);
    blockfall_mount_storage(path.c_str());
}

}  // namespace platform::web

extern "C" EMSCRIPTEN_KEEPALIVE void blockfall_storage_ready(int ok) {
    if (!ok)
        platform::Log::Error(
            "The browser's storage is not available: saves last only while the page is open");
    if (platform::web::onReady) platform::web::onReady(ok != 0);
}
