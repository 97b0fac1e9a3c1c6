// The preference store: a flat key/value store of ints and strings that survives
// restarts. Ints and strings live in separate spaces: a key written as an int is
// never read as a string (it reads as the default there) and the other way round.
// Every key and string is valid UTF-8: bytes that are not read as U+FFFD.
//
// Reads are served from memory. Writes change memory at once and are queued; the
// engine calls Commit() at the end of every frame (and at quit), which writes the
// queued changes of that frame in one transaction, so a crash loses at most the
// frame in progress, never half a value.
//
// Progress is never given up on: a file that can be read but not written is read
// (read-only if need be) and writing is retried; a file that cannot be read at all
// is never written over; a damaged file is set aside as
// <file>.damaged-<time> (with its write-ahead log) and what can be read of it is
// recovered into a new file. SaveProblem() and TakeRecoveryNotice() say so in
// words for the player.
//
// Beside the keys the store keeps the answer history: rows appended by the game
// and written with the frame's other changes; it is read from the file only when
// first asked for. And it keeps each word's figures (AnswerSummary.h), folded by
// the game's rule as answers are appended and written in the same transaction,
// so what the screens show does not depend on the history's length.
#pragma once
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/AnswerRow.h"
#include "engine/AnswerSummary.h"

namespace engine {

class PrefBackend;
class PrefBackendError;

class PrefStore {
 public:
  // A store kept only in memory (tests, or when no file can be used).
  PrefStore();
  // Opens (creating when missing) the SQLite database at `path`, as above.
  explicit PrefStore(const std::string& path);
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  int GetInt(const std::string& key, int defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  bool HasIntKey(const std::string& key) const;
  bool HasStringKey(const std::string& key) const;
  void SetInt(const std::string& key, int value);
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);
  // Erases every key, ints and strings, and the answer history.
  void DeleteAll();

  // Appends a row to the answer history (written at the next commit), its time
  // held within the times an answer can carry.
  void AppendAnswer(const AnswerRow& row);
  // The whole history, oldest first, including rows not yet committed.
  const std::vector<AnswerRow>& Answers() const;
  // Every word's figures, by word id, as `fold` makes them from the history. Read
  // from the file the first time they are asked for, and made again there from
  // the history, once, when the file has none, has those of another version of
  // the rule, or has answers that they do not cover yet (added by an older
  // release); from then on kept up to date as answers are appended.
  const std::map<int, WordSummary>& Summaries(const AnswerFold& fold);

  // Writes the queued changes in one transaction. Returns false (and logs once)
  // when the file could not be written; the values stay in memory and queued, and
  // the next commits try again (reopening a read-only file at most every few seconds).
  bool Commit();
  bool HasPendingChanges() const;
  // How many commits have written to the file so far.
  int WriteCount() const { return writeCount_; }
  // True when backed by a file that opened and is writable.
  bool IsPersistent() const;
  // Why changes cannot be saved, as a sentence for the player; empty while they can.
  std::string SaveProblem() const;
  // The sentence telling the player that a damaged file was set aside and what was
  // recovered; empty when there is none. Given once.
  std::string TakeRecoveryNotice();
  // Commits, then keeps a complete copy of the file as <file>.<name>-<UTC time>.
  // True when the copy was written (or the store has no file).
  bool KeepCopy(const std::string& name);
  // Where commits become durable only later (the page, whose file system is kept in
  // the browser's storage): why the last ones could not be made so ("the browser's
  // storage is full"), which SaveProblem() then gives; "" once they are again.
  void SetDurabilityProblem(std::string reason) { durabilityProblem_ = std::move(reason); }
  // Seconds between two attempts to reopen a file that could not be written.
  void SetReopenInterval(double seconds) { reopenInterval_ = std::chrono::duration<double>(seconds); }

  // {"ints":{...},"strings":{...}} with keys in sorted order.
  nlohmann::json Dump() const;

 private:
  struct Pending;
  struct Summary;
  void Open();
  void LoadSummaries(const AnswerFold& fold);
  void FoldAnswer(const AnswerRow& row);
  // Queues the figures of these words (of every word with `rewrite`) for the next commit.
  void QueueSummaries(const std::vector<int>& wordIDs, bool rewrite);
  void LoadBackend();
  bool SetAsideAndRecover(const PrefBackendError& damage);
  void TryReopen();
  // Logs the first failure of a run of failures; a successful commit ends the run.
  void ReportFailure(const std::string& problem);

  std::map<std::string, int> ints_;
  std::map<std::string, std::string> strings_;
  std::unique_ptr<Pending> pending_;
  std::unique_ptr<PrefBackend> backend_;
  // The history once read (always set for a store kept in memory).
  mutable std::optional<std::vector<AnswerRow>> answers_;
  // The word figures once asked for.
  std::unique_ptr<Summary> summary_;
  bool reportedFailure_ = false;
  // The database file; empty for a store kept only in memory.
  std::string path_;
  // A file that could not be read at all may hold progress: it is never written.
  bool mayHoldUnreadProgress_ = false;
  // Why progress cannot be saved: the store's error code, and whether what is stored could not be read either.
  struct SaveFault {
    bool unread;
    int code;
  };
  std::optional<SaveFault> saveProblem_;
  // A damaged file set aside: how many values came back, and the name it is kept under.
  struct Recovery {
    int values;
    std::string keptAs;
  };
  std::optional<Recovery> recovery_;
  std::string durabilityProblem_;
  int writeCount_ = 0;
  std::chrono::duration<double> reopenInterval_{2.0};
  std::chrono::steady_clock::time_point lastReopen_{};
};

// The store the running game uses. Set by the application at start (and by tests).
PrefStore& Prefs();
void SetPrefs(std::unique_ptr<PrefStore> store);

}  // namespace engine
