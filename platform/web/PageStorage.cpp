// Durable commits of the page's data folder (see PageStorage.h).
#include "platform/web/PageStorage.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "engine/Messages.h"
#include "engine/PrefStore.h"

namespace page {
namespace {

using engine::N_;

// The reasons the start screen's banner gives (translated where it is shown).
constexpr const char* kStorageUnopened = N_("the browser's storage cannot be opened");
constexpr const char* kStorageFull = N_("the browser's storage is full");
constexpr const char* kStorageUnwritable = N_("the browser's storage cannot be written");

struct SyncState {
  bool unreadable = false;  // never written over: what it holds was not read
  int seenWrites = 0;
  bool running = false;
  bool again = false;  // written while a sync ran
  std::vector<std::function<void()>> waiting;        // for the sync running now
  std::vector<std::function<void()>> waitingNext;    // for the next one
};
SyncState& State() {
  static SyncState state;
  return state;
}

EM_JS(void, page_sync, (), { Module.motmotSync(); });

void StartSync() {
  SyncState& s = State();
  s.running = true;
  s.again = false;
  s.waiting.insert(s.waiting.end(), s.waitingNext.begin(), s.waitingNext.end());
  s.waitingNext.clear();
  page_sync();
}

}  // namespace

void SyncWhenWritten() {
  SyncState& s = State();
  if (s.unreadable) return;
  const int writes = engine::Prefs().WriteCount();
  if (writes == s.seenWrites) return;
  s.seenWrites = writes;
  if (s.running)
    s.again = true;
  else
    StartSync();
}

void WhenDurable(std::function<void()> then) {
  SyncState& s = State();
  SyncWhenWritten();
  if (!s.running) {
    then();
    return;
  }
  (s.again ? s.waitingNext : s.waiting).push_back(std::move(then));
}

void NoteStorageUnavailable() {
  State().unreadable = true;
  engine::Prefs().SetDurabilityProblem(kStorageUnopened);
}

}  // namespace page

// Called by the page's script when a sync has ended: `problem` is 0 when it
// succeeded, 1 when the storage is full, 2 when it could not be written otherwise.
extern "C" EMSCRIPTEN_KEEPALIVE void motmot_synced(int problem) {
  page::SyncState& s = page::State();
  engine::Prefs().SetDurabilityProblem(problem == 0 ? "" : problem == 1 ? page::kStorageFull : page::kStorageUnwritable);
  s.running = false;
  std::vector<std::function<void()>> done = std::move(s.waiting);
  s.waiting.clear();
  if (s.again || !s.waitingNext.empty()) page::StartSync();
  for (auto& then : done) then();
}
