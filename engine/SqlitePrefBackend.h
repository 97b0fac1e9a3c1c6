// The SQLite file behind a PrefStore: opens (creating) the database, loads every
// key, and writes one frame's changes in a single durable transaction. The same
// file holds the answer history, appended in that transaction.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/AnswerRow.h"

struct sqlite3;

namespace engine {

// The changes of one frame. A key mapped to nullopt is deleted; `clearAll` erases
// every key and the answer history before the other changes are applied;
// `answers` are appended to the history.
struct PrefChanges {
  bool clearAll = false;
  std::map<std::string, std::optional<int>> ints;
  std::map<std::string, std::optional<std::string>> strings;
  std::vector<AnswerRow> answers;

  bool Empty() const { return !clearAll && ints.empty() && strings.empty() && answers.empty(); }
};

// Thrown with a one-line message naming the file and the SQLite error.
class PrefBackendError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PrefBackend {
 public:
  // Creates the parent folders when missing, opens the database and creates the
  // schema. A file that can be read but not written opens read-only: IsWritable()
  // is false and WriteProblem() says why. Throws when the file cannot be used at all.
  explicit PrefBackend(const std::string& path);
  ~PrefBackend();
  PrefBackend(const PrefBackend&) = delete;
  PrefBackend& operator=(const PrefBackend&) = delete;

  bool IsWritable() const { return writable_; }
  const std::string& WriteProblem() const { return writeProblem_; }
  void LoadInto(std::map<std::string, int>& ints, std::map<std::string, std::string>& strings);
  // All changes or none: on failure the transaction is rolled back and the error thrown.
  void Write(const PrefChanges& changes);

  // The answer history in the order it was written (empty when the file has none).
  std::vector<AnswerRow> ReadAnswers();
  // Writes a new file at `path` (replacing one there) that holds exactly
  // `contents`, and flushes it to disk before returning. Meant for a file that
  // nothing else has open, to be renamed into place once complete.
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

  void CreateParentFolders() const;
  void OpenForWriting();
  void OpenReadOnly();
  void Open(int flags);
  void Execute(const char* sql, const char* what);
  void WriteInTransaction(const PrefChanges& changes);
  void RollBackIfOpen();
  void CreateAnswerTable();
  bool HasAnswerTable();
  void ClearAnswers();
  void AppendAnswers(const std::vector<AnswerRow>& answers);

  std::string path_;
  std::unique_ptr<sqlite3, Closer> db_;
  bool writable_ = false;
  std::string writeProblem_;
  std::unique_ptr<Statements> statements_;
  std::unique_ptr<AnswerStatements, AnswerStatementsDeleter> answerStatements_;
};

}  // namespace engine
