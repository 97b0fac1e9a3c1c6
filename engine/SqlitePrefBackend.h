// The SQLite file behind a PrefStore: opens (creating) the database, loads every
// key, and writes one frame's changes in a single durable transaction.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

struct sqlite3;

namespace engine {

// The changes of one frame. A key mapped to nullopt is deleted; `clearAll` erases
// every key before the other changes are applied.
struct PrefChanges {
  bool clearAll = false;
  std::map<std::string, std::optional<int>> ints;
  std::map<std::string, std::optional<std::string>> strings;

  bool Empty() const { return !clearAll && ints.empty() && strings.empty(); }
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

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };
  struct Statements;

  void CreateParentFolders() const;
  void OpenForWriting();
  void OpenReadOnly();
  void Open(int flags);
  void Execute(const char* sql, const char* what);
  void WriteInTransaction(const PrefChanges& changes);
  void RollBackIfOpen();

  std::string path_;
  std::unique_ptr<sqlite3, Closer> db_;
  bool writable_ = false;
  std::string writeProblem_;
  std::unique_ptr<Statements> statements_;
};

}  // namespace engine
