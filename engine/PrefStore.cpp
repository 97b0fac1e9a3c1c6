// The preference store (see PrefStore.h): values in memory, the changes of the
// frame queued until Commit() hands them to the SQLite file in one transaction;
// opening, setting aside and recovering a damaged file, and retrying writes.
#include "engine/PrefStore.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/Log.h"
#include "engine/Messages.h"
#include "engine/SqlitePrefBackend.h"
#include "engine/Utf8.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Why SQLite could not write, in the player's words.
std::string ReasonFor(int code) {
  // The texts come back untranslated; SaveProblem passes them through Tr() when it shows them.
  switch (code) {
    case SQLITE_FULL: return N_("the disk is full");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return N_("another program is using the progress file");
    case SQLITE_IOERR: return N_("the disk reports an error");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return N_("the progress file is damaged");
    default: return N_("the data folder cannot be written");
  }
}

// UTC time from year down to second, as digits with one hyphen: 15 characters, which sort by time
// and suit a file name.
std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

// True unless the file is known to be absent: a file that exists, or one whose
// folder cannot be looked into, may hold progress.
bool MayExist(const std::string& path) {
  std::error_code error;
  const bool exists = fs::exists(path, error);
  // An error counts as "may exist", so that a folder that cannot be read is not taken for a
  // missing file.
  return exists || error;
}

// Moves `from` to `to` when it exists; false when it exists and cannot be moved.
bool MoveIfPresent(const std::string& from, const std::string& to) {
  std::error_code error;
  // An absent file counts as success, which lets the caller pass a -wal file that may not be
  // there. A failed look-up returns false.
  if (!fs::exists(from, error)) return !error;
  fs::rename(from, to, error);
  return !error;
}

// Rebuilds the map with valid UTF-8 keys and, in a string map, valid values; returns whether
// anything differed. When two keys become equal after the repair, emplace keeps the first one met.
// Only the map in memory changes: nothing is queued for the file.
template <class Map>
bool MakeKeysAndTextsValid(Map& values) {
  bool changed = false;
  Map valid;
  for (auto& [key, value] : values) {
    std::string validKey = IsValidUtf8(key) ? key : ValidUtf8(key);
    changed |= validKey != key;
    if constexpr (std::is_same_v<typename Map::mapped_type, std::string>) {
      if (!IsValidUtf8(value)) {
        value = ValidUtf8(value);
        changed = true;
      }
    }
    valid.emplace(std::move(validKey), std::move(value));
  }
  values = std::move(valid);
  return changed;
}

}  // namespace

struct PrefStore::Pending : PrefChanges {};

// The word figures and the rule that keeps them; `stored` is false when they
// could not be read from the file, so that they are not written over it.
struct PrefStore::Summary {
  AnswerFold fold;
  std::map<int, WordSummary> words;
  bool stored = true;
};

// A store without a file starts with a loaded, empty history, so Answers() never turns to the
// missing backend.
PrefStore::PrefStore() : pending_(std::make_unique<Pending>()), answers_(std::vector<AnswerRow>{}) {}

PrefStore::PrefStore(const std::string& path) : pending_(std::make_unique<Pending>()), path_(path) { Open(); }

// Defined here because Pending and Summary are complete types only in this file. Nothing is
// committed on destruction, so changes still queued are lost unless Commit() ran before.
PrefStore::~PrefStore() = default;

// Leaves the store usable whatever happens: a failure ends in empty values held in memory and a
// recorded save problem, not in an exception from the backend. A file that opens but cannot be
// written keeps its loaded values.
void PrefStore::Open() {
  try {
    LoadBackend();
  } catch (const PrefBackendError& error) {
    // Loading may have stopped half way, so the backend and all partly filled values are dropped
    // before recovery or a start without a file.
    backend_.reset();
    ints_.clear();
    strings_.clear();
    answers_.emplace();
    if (error.damaged && SetAsideAndRecover(error)) return;
    // When this is true, TryReopen() refuses for the rest of the run, so the empty values in
    // memory are not written over progress nobody has read.
    mayHoldUnreadProgress_ = MayExist(path_);
    saveProblem_ = SaveFault{mayHoldUnreadProgress_, error.code};
    ReportFailure(error.what());
    return;
  }
  if (!backend_->IsWritable()) {
    saveProblem_ = SaveFault{false, backend_->WriteProblemCode()};
    ReportFailure(backend_->WriteProblem());
  }
}

void PrefStore::LoadBackend() {
  backend_ = std::make_unique<PrefBackend>(path_);
  backend_->LoadInto(ints_, strings_);
  // Kept in its own variable so that both maps are repaired; joined directly with ||, a repair in
  // the first would skip the second.
  const bool fixedInts = MakeKeysAndTextsValid(ints_);
  if (MakeKeysAndTextsValid(strings_) || fixedInts)
    Log("preference store: " + path_ + ": stored text that is not UTF-8 reads with U+FFFD in place of its bad bytes");
}

bool PrefStore::SetAsideAndRecover(const PrefBackendError& damage) {
  const std::string aside = path_ + ".damaged-" + UtcStamp();
  std::error_code ignored;
  // The -wal file can hold committed transactions that are not yet in the main file. SQLite finds
  // it by the database's name, so it must be moved under the matching new name for recovery to see
  // it.
  if (!MoveIfPresent(path_, aside) || !MoveIfPresent(path_ + "-wal", aside + "-wal")) {
    Log("preference store: " + std::string(damage.what()) + "; it cannot be set aside and is left as it is");
    return false;
  }
  // These side files belong to the old database; the new one made at the same path must not pick
  // them up.
  fs::remove(path_ + "-shm", ignored);
  fs::remove(path_ + "-journal", ignored);
  int recovered = 0;
  try {
    // Rows go from the set-aside file into a new one at path_, which is then loaded like any other
    // store.
    recovered = RecoverRows(aside, path_);
    LoadBackend();
  } catch (const PrefBackendError& error) {
    Log("preference store: " + std::string(damage.what()) + "; set aside as " + aside +
        ", but a new file cannot be made: " + error.what());
    return false;
  }
  Log("preference store: " + std::string(damage.what()) + "; set aside as " + aside + ", " +
      std::to_string(recovered) + " stored values recovered from it");
  recovery_ = Recovery{recovered, fs::path(aside).filename().string()};
  if (!backend_->IsWritable()) saveProblem_ = SaveFault{false, backend_->WriteProblemCode()};
  return true;
}

int PrefStore::GetInt(const std::string& key, int defaultValue) const {
  const auto found = ints_.find(key);
  return found == ints_.end() ? defaultValue : found->second;
}

std::string PrefStore::GetString(const std::string& key, const std::string& defaultValue) const {
  const auto found = strings_.find(key);
  return found == strings_.end() ? defaultValue : found->second;
}

bool PrefStore::HasIntKey(const std::string& key) const { return ints_.contains(key); }

bool PrefStore::HasStringKey(const std::string& key) const { return strings_.contains(key); }

void PrefStore::SetInt(const std::string& rawKey, int value) {
  const std::string key = IsValidUtf8(rawKey) ? rawKey : ValidUtf8(rawKey);
  const auto found = ints_.find(key);
  // An unchanged value queues nothing, so setting the same number each frame causes no write.
  if (found != ints_.end() && found->second == value) return;
  ints_[key] = value;
  pending_->ints[key] = value;
}

void PrefStore::SetString(const std::string& rawKey, const std::string& rawValue) {
  const std::string key = IsValidUtf8(rawKey) ? rawKey : ValidUtf8(rawKey);
  const std::string value = IsValidUtf8(rawValue) ? rawValue : ValidUtf8(rawValue);
  const auto found = strings_.find(key);
  if (found != strings_.end() && found->second == value) return;
  strings_[key] = value;
  pending_->strings[key] = value;
}

void PrefStore::DeleteKey(const std::string& key) {
  // The empty optional marks a removal in the queue. It is queued only if the key was held, and a
  // later SetInt on the same key replaces it.
  if (ints_.erase(key) > 0) pending_->ints[key] = std::nullopt;
  if (strings_.erase(key) > 0) pending_->strings[key] = std::nullopt;
}

void PrefStore::DeleteAll() {
  ints_.clear();
  strings_.clear();
  *pending_ = Pending{};
  // Earlier queued changes are pointless once everything goes, so the queue is replaced first and
  // the flag set on the fresh one. Changes made afterwards join the same batch.
  pending_->clearAll = true;
  // An empty but loaded history keeps Answers() from reading rows that the file still holds until
  // the next Commit().
  answers_.emplace();
  if (!summary_) return;
  summary_->words.clear();
  QueueSummaries({}, true);
}

void PrefStore::AppendAnswer(const AnswerRow& given) {
  AnswerRow row = given;
  // The time is settled once, so the queue, the history and the word figures all see the same row.
  row.time = HeldAnswerTime(row.time);
  pending_->answers.push_back(row);
  // A history not yet loaded is left alone: Answers() adds the queued rows itself when it first
  // reads the file, so adding here too would count the row twice.
  if (answers_) answers_->push_back(row);
  if (!summary_) return;
  FoldAnswer(row);
  QueueSummaries({row.wordID}, false);
}

const std::map<int, WordSummary>& PrefStore::Summaries(const AnswerFold& fold) {
  // Figures made under another version or by another function cannot be continued, so they are
  // loaded anew. That replaces summary_, and references returned earlier become invalid.
  if (!summary_ || summary_->fold.version != fold.version || summary_->fold.apply != fold.apply) LoadSummaries(fold);
  return summary_->words;
}

void PrefStore::FoldAnswer(const AnswerRow& row) {
  WordSummary& word = summary_->words[row.wordID];
  word.wordID = row.wordID;
  summary_->fold.apply(word, row);
}

// The stored figures, brought up to date with the answers after the last one
// they cover (all of them when they cannot be used) and with those not yet
// committed. A store without a file makes them from the history in memory.
void PrefStore::LoadSummaries(const AnswerFold& fold) {
  summary_ = std::make_unique<Summary>(Summary{fold, {}, backend_ != nullptr});
  std::vector<int> caughtUp;
  bool rewrite = true;
  if (!backend_) {
    // Answers() already includes the queued rows, so this branch returns before the loop over
    // pending_ below would fold them again.
    for (const AnswerRow& row : Answers()) FoldAnswer(row);
    return;
  }
  try {
    // With a full clear queued, the file's figures and answers are out of date and are not read;
    // rewrite stays true, so the stored figures are replaced.
    if (!pending_->clearAll) {
      StoredSummaries stored = backend_->ReadSummaries(fold.version);
      rewrite = !stored.valid;
      if (stored.valid) summary_->words = std::move(stored.words);
      // For example, if the valid figures cover answers through 120 and the file goes on to 125,
      // just 121 to 125 are folded in. Without valid figures the start is 0 and the whole history
      // is folded.
      backend_->ForEachAnswerAfter(stored.valid ? stored.coveredThrough : 0, [&](const AnswerRow& row) {
        FoldAnswer(row);
        caughtUp.push_back(row.wordID);
      });
    }
  } catch (const PrefBackendError& error) {
    Log("preference store: " + std::string(error.what()) +
        "; the word figures start from the answers of this run and are not stored");
    summary_->words.clear();
    // From here QueueSummaries() does nothing, so these partial figures do not replace the stored
    // ones.
    summary_->stored = false;
  }
  for (const AnswerRow& row : pending_->answers) {
    FoldAnswer(row);
    caughtUp.push_back(row.wordID);
  }
  if (rewrite || !caughtUp.empty()) QueueSummaries(caughtUp, rewrite);
}

void PrefStore::QueueSummaries(const std::vector<int>& wordIDs, bool rewrite) {
  if (!summary_->stored) return;
  std::optional<SummaryChanges>& queued = pending_->summary;
  if (!queued) queued.emplace();
  queued->version = summary_->fold.version;
  // A rewrite queues the full table and its flag stays set until the queue is emptied; later
  // single words are then updated inside that same table.
  if (rewrite) {
    queued->rewrite = true;
    queued->words = summary_->words;
    return;
  }
  // Repeated numbers do no harm: 7, 7, 9 leaves two entries, each with the word's latest figures.
  for (int wordID : wordIDs) queued->words[wordID] = summary_->words[wordID];
}

const std::vector<AnswerRow>& PrefStore::Answers() const {
  if (answers_) return *answers_;
  try {
    answers_ = backend_->ReadAnswers();
  } catch (const PrefBackendError& error) {
    Log("preference store: " + std::string(error.what()) + "; the answer history starts empty");
    answers_.emplace();
  }
  // Committed rows come from the file and uncommitted ones from the queue, so together they give
  // each answer once, oldest first as queued.
  answers_->insert(answers_->end(), pending_->answers.begin(), pending_->answers.end());
  return *answers_;
}

bool PrefStore::Commit() {
  if (pending_->Empty()) return true;
  // Without a file the values in memory are all there is; the queue is dropped so that it does not
  // grow.
  if (path_.empty()) {
    *pending_ = Pending{};
    return true;
  }
  if (!IsPersistent()) TryReopen();
  if (!IsPersistent()) return false;
  try {
    backend_->Write(*pending_);
  } catch (const PrefBackendError& error) {
    // The queue is kept on failure, so the next Commit() tries the same changes again together
    // with newer ones.
    saveProblem_ = SaveFault{false, error.code};
    ReportFailure(error.what());
    return false;
  }
  *pending_ = Pending{};
  ++writeCount_;
  reportedFailure_ = false;
  saveProblem_.reset();
  return true;
}

// Opens the file for writing again, at most once per interval. A file that could
// not be read at start may hold progress that this run never saw: it stays untouched.
void PrefStore::TryReopen() {
  if (mayHoldUnreadProgress_) return;
  const auto now = std::chrono::steady_clock::now();
  // A default time point means no attempt was made yet, so the first one is not delayed.
  if (lastReopen_ != std::chrono::steady_clock::time_point{} && now - lastReopen_ < reopenInterval_) return;
  // Set before the attempt, so a failed one also starts the waiting time.
  lastReopen_ = now;
  try {
    auto reopened = std::make_unique<PrefBackend>(path_);
    if (!reopened->IsWritable()) return;
    // Only a writable backend replaces the present one. Its values are not loaded: those in memory
    // stay in force and the queued changes are written to it.
    backend_ = std::move(reopened);
  } catch (const PrefBackendError&) {
  }
}

bool PrefStore::HasPendingChanges() const { return !pending_->Empty(); }

bool PrefStore::IsPersistent() const { return backend_ && backend_->IsWritable(); }

// The sentences are made when they are shown, in the interface's language of then.
std::string PrefStore::SaveProblem() const {
  if (path_.empty()) return "";
  if (!saveProblem_)
    return durabilityProblem_.empty() ? "" : Format(Tr("Progress cannot be saved: {1}."), {Tr(durabilityProblem_)});
  return Format(saveProblem_->unread ? Tr("Progress cannot be read or saved: {1}.") : Tr("Progress cannot be saved: {1}."),
                {Tr(ReasonFor(saveProblem_->code))});
}

std::string PrefStore::TakeRecoveryNotice() {
  if (!recovery_) return "";
  // Taking the value empties recovery_, so the notice is given once and later calls return "".
  const Recovery recovery = *std::exchange(recovery_, std::nullopt);
  return Format(TrN("Your progress file was damaged. {n} stored value was recovered; the damaged file is kept as {1}.",
                    "Your progress file was damaged. {n} stored values were recovered; the damaged file is kept as {1}.",
                    recovery.values),
                {recovery.keptAs});
}

bool PrefStore::KeepCopy(const std::string& name) {
  if (path_.empty()) return true;
  // Committing first puts the queued changes into the copy. Commit() also returns true when
  // nothing is queued, even without an open file, so the backend is checked separately.
  if (!Commit() || !backend_) return false;
  const std::string copy = path_ + "." + name + "-" + UtcStamp();
  try {
    backend_->CopyTo(copy);
  } catch (const PrefBackendError& error) {
    Log("preference store: cannot keep a copy as " + copy + ": " + error.what());
    return false;
  }
  return true;
}

nlohmann::json PrefStore::Dump() const {
  return {{"ints", ints_}, {"strings", strings_}};
}

void PrefStore::ReportFailure(const std::string& problem) {
  // One log line per run of failures; a successful Commit() clears the flag, so a later failure is
  // logged again.
  if (reportedFailure_) return;
  reportedFailure_ = true;
  Log("preference store: " + problem + "; changes are kept in memory");
}

namespace {
std::unique_ptr<PrefStore>& GlobalStore() {
  // Starts as a store without a file, so Prefs() works before SetPrefs() is called.
  static std::unique_ptr<PrefStore> store = std::make_unique<PrefStore>();
  return store;
}
}  // namespace

PrefStore& Prefs() { return *GlobalStore(); }

void SetPrefs(std::unique_ptr<PrefStore> store) {
  // Null installs a fresh store in memory, so Prefs() always has one to return. The old store is
  // destroyed without a commit, and references taken from Prefs() before this call must not be
  // used again.
  GlobalStore() = store ? std::move(store) : std::make_unique<PrefStore>();
}

}  // namespace engine
