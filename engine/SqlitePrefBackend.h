// The SQLite file behind a PrefStore: opens (creating) the database, loads every
// key, and writes one frame's changes in a single durable transaction. The same
// file holds the answer history, appended in that transaction.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/AnswerRow.h"
#include "engine/AnswerSummary.h"

struct sqlite3;

namespace engine {

// Word figures to store with a frame's answers: `words` replace the stored ones
// (all of them when `rewrite`), and the figures are marked as covering the
// history up to its last answer, as summarised by rule `version`.
struct SummaryChanges {
  int version = 0;
  bool rewrite = false;
  std::map<int, WordSummary> words;
};

// The word figures as stored, and whether they are those of rule `version` for
// the history up to its answer `coveredThrough` (an id of the answer table; the
// answers after it are not in them yet).
struct StoredSummaries {
  std::map<int, WordSummary> words;
  std::int64_t coveredThrough = 0;
  bool valid = false;
};

// The changes of one frame. A key mapped to nullopt is deleted; `clearAll` erases
// every key, the answer history and the word figures before the other changes
// are applied; `answers` are appended to the history, then `summary` written.
struct PrefChanges {
  bool clearAll = false;
  std::map<std::string, std::optional<int>> ints;
  std::map<std::string, std::optional<std::string>> strings;
  std::vector<AnswerRow> answers;
  std::optional<SummaryChanges> summary;

  bool Empty() const { return !clearAll && ints.empty() && strings.empty() && answers.empty() && !summary; }
};

// Thrown with a one-line message naming the file and the SQLite error. `code` is
// SQLite's primary result code (0 when the failure was not SQLite's); `damaged`
// says that the file is not a sound database (corrupt, or not a database at all).
class PrefBackendError : public std::runtime_error {
 public:
  explicit PrefBackendError(const std::string& what, int code = 0, bool damaged = false)
      : std::runtime_error(what), code(code), damaged(damaged) {}
  int code;
  bool damaged;
};

class PrefBackend {
 public:
  // Creates the parent folders when missing, opens the database, checks it
  // (PRAGMA quick_check: the whole file after a stop that left its log behind,
  // else the tables of keys and word figures) and creates the schema. A file that can be read but not
  // written opens read-only: IsWritable() is false and WriteProblem() says why.
  // Throws when the file cannot be used at all, with `damaged` set when it is
  // not a sound database.
  explicit PrefBackend(const std::string& path);
  ~PrefBackend();
  PrefBackend(const PrefBackend&) = delete;
  PrefBackend& operator=(const PrefBackend&) = delete;

  bool IsWritable() const { return writable_; }
  const std::string& WriteProblem() const { return writeProblem_; }
  // SQLite's result code of the failure that made the file read-only.
  int WriteProblemCode() const { return writeProblemCode_; }
  void LoadInto(std::map<std::string, int>& ints, std::map<std::string, std::string>& strings);
  // All changes or none: on failure the transaction is rolled back and the error thrown.
  void Write(const PrefChanges& changes);
  // Writes a complete copy of the database (every table) to the new file `file`.
  void CopyTo(const std::string& file);

  // The answer history in the order it was written (empty when the file has none).
  std::vector<AnswerRow> ReadAnswers();
  // The answers written after the answer `id` (an id of the answer table), in order.
  void ForEachAnswerAfter(std::int64_t id, const std::function<void(const AnswerRow&)>& answer);
  // The stored word figures; not valid when the file has none, they were made by
  // another version of the rule, or the answer they end at is no longer there.
  StoredSummaries ReadSummaries(int version);

  // Opens an existing file only to read it: nothing is created, checked or
  // changed, and a file without a log is read without locks, so a read-only
  // folder can be read. Throws as the constructor does.
  static std::unique_ptr<PrefBackend> ForReading(const std::string& path);
  // Hands over every key, then every answer in the order written, all read in one
  // read transaction, so they are one moment of the file even while a game writes.
  void ReadConsistently(
      const std::function<void(std::map<std::string, int>, std::map<std::string, std::string>)>& keys,
      const std::function<void(const AnswerRow&)>& answer);

  // A new file at `path` (replacing one there), written in one transaction and
  // flushed to disk when finished: answers as they come, then the keys. Meant for
  // a file that nothing else has open, to be renamed into place once complete;
  // one left unfinished holds nothing.
  class NewFile {
   public:
    explicit NewFile(const std::string& path);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    void Append(const AnswerRow& row);
    // Writes `keys` (their ints, strings and word figures), commits and flushes the file.
    void Finish(const PrefChanges& keys);

   private:
    std::unique_ptr<PrefBackend> file_;
    std::vector<AnswerRow> batch_;
  };
  // A NewFile holding exactly `contents`.
  static void WriteNewFile(const std::string& path, const PrefChanges& contents);

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };
  struct Statements;
  struct AnswerStatements;
  struct AnswerStatementsDeleter {
    void operator()(AnswerStatements* statements) const;
  };

  struct ReadOnlyTag {};
  PrefBackend(const std::string& path, ReadOnlyTag);

  void CreateParentFolders() const;
  void CreateWhenMissing();
  void RemoveStaleDrafts() const;
  void OpenForWriting();
  void OpenReadOnly();
  void OpenImmutable();
  void Open(int flags, const std::string& name);
  void CheckIntegrity(bool wholeFile);
  bool HasTable(const char* name);
  void Execute(const char* sql, const char* what);
  void WriteInTransaction(const PrefChanges& changes);
  void WriteKeys(const PrefChanges& changes);
  void BeginTransaction();
  void CommitTransaction();
  void RollBackIfOpen();
  void CreateAnswerTable();
  bool HasAnswerTable();
  void ClearAnswers();
  void AppendAnswers(const std::vector<AnswerRow>& answers);
  void ClearSummaries();
  void WriteSummaries(const SummaryChanges& changes);

  std::string path_;
  std::unique_ptr<sqlite3, Closer> db_;
  bool writable_ = false;
  std::string writeProblem_;
  int writeProblemCode_ = 0;
  std::unique_ptr<Statements> statements_;
  std::unique_ptr<AnswerStatements, AnswerStatementsDeleter> answerStatements_;
};

// Copies every row that can still be read from the database at `damaged` into
// the (sound, writable) database at `fresh`: table by table, each table created
// as the damaged file declares it when `fresh` lacks it, rows read until the
// first that cannot be. Returns the number of rows copied; throws when `fresh`
// cannot be written.
int RecoverRows(const std::string& damaged, const std::string& fresh);

}  // namespace engine
