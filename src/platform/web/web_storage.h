// The save folder of the browser build: a folder of the program's in-memory file system backed by
// the browser's IndexedDB, so saves outlive the tab.
//
// MountPersistentFolder reads what the browser kept into the folder, then calls ready (in a later
// turn of the page's event loop); the game starts from there. From then on every Storage::SyncFolder
// (the end of every save) copies the folder back to IndexedDB. A copy asked for while another runs
// follows it, so the last save is always the one kept.
#pragma once

#include <string>

namespace platform::web {

// ok is false when the browser's storage could not be read (private mode, storage switched off): the
// folder works then, but only for the life of the page; an error says so.
using StorageReady = void (*)(bool ok);

void MountPersistentFolder(const std::string& path, StorageReady ready);

}  // namespace platform::web
