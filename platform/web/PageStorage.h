// The data folder of the page lives in the browser's IndexedDB (emscripten's IDBFS,
// mounted and read by the page's script before the game starts). Each commit that
// wrote to the store is made durable by a sync of the folder to IndexedDB; syncs are
// coalesced (one at a time, one more after it when commits came meanwhile). Until a
// sync succeeds after a failure, the start screen's banner says that progress cannot
// be saved, as for a full disk on the desktop; the game plays on from memory, and
// the next commit tries again.
#pragma once
#include <functional>

namespace page {

// Called once per frame: starts a sync when the store wrote since the last one.
void SyncWhenWritten();
// Runs `then` once everything written so far is durable (at once when it is).
void WhenDurable(std::function<void()> then);
// The folder could not be read from IndexedDB at start (the page's script said so):
// the banner says that progress is not kept, and the storage, which may hold
// progress this run never saw, is never written over.
void NoteStorageUnavailable();

}  // namespace page
