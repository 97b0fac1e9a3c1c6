// The answer history table of the preference file (see SqlitePrefBackend.h): its
// schema, appending a frame's answers inside the frame's transaction, reading the
// history back, replacing everything at once and copying the file for a backup.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "engine/SqlitePrefBackend.h"

namespace engine {
namespace {

constexpr const char* kAnswerSchema =
    "CREATE TABLE IF NOT EXISTS answers(id INTEGER PRIMARY KEY, wordID INTEGER NOT NULL, "
    "mode TEXT NOT NULL, correct INTEGER NOT NULL, tolerant INTEGER NOT NULL, time INTEGER NOT NULL)";

[[noreturn]] void Fail(sqlite3* db, const std::string& path, const std::string& what) {
  throw PrefBackendError(path + ": " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// A prepared statement that is finalized with its owner.
class Prepared {
 public:
  Prepared(sqlite3* db, const std::string& path, const char* sql) : db_(db), path_(path) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
      Fail(db, path, std::string("cannot prepare \"") + sql + "\"");
  }
  ~Prepared() { sqlite3_finalize(stmt_); }
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;

  sqlite3_stmt* get() const { return stmt_; }
  // Steps once: true with a row to read, false when done (then reset).
  bool Next(const char* what) {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    if (rc != SQLITE_DONE) Fail(db_, path_, what);
    return false;
  }

 private:
  sqlite3* db_;
  const std::string& path_;
  sqlite3_stmt* stmt_ = nullptr;
};

void SyncFile(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

struct PrefBackend::AnswerStatements {
  AnswerStatements(sqlite3* db, const std::string& path)
      : append(db, path, "INSERT INTO answers(wordID, mode, correct, tolerant, time) VALUES(?1, ?2, ?3, ?4, ?5)"),
        clear(db, path, "DELETE FROM answers") {}

  Prepared append, clear;
};

void PrefBackend::AnswerStatementsDeleter::operator()(AnswerStatements* statements) const { delete statements; }

void PrefBackend::CreateAnswerTable() {
  Execute(kAnswerSchema, "cannot create the answer history");
  answerStatements_.reset(new AnswerStatements(db_.get(), path_));
}

bool PrefBackend::HasAnswerTable() {
  Prepared find(db_.get(), path_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'answers'");
  bool found = find.Next("cannot look for the answer history");
  if (found) find.Next("cannot look for the answer history");
  return found;
}

void PrefBackend::ClearAnswers() { answerStatements_->clear.Next("cannot erase the answer history"); }

void PrefBackend::AppendAnswers(const std::vector<AnswerRow>& answers) {
  sqlite3_stmt* append = answerStatements_->append.get();
  for (const AnswerRow& row : answers) {
    sqlite3_bind_int(append, 1, row.wordID);
    sqlite3_bind_text64(append, 2, row.mode.data(), row.mode.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(append, 3, row.right ? 1 : 0);
    sqlite3_bind_int(append, 4, row.tolerant ? 1 : 0);
    sqlite3_bind_int64(append, 5, row.time);
    answerStatements_->append.Next("cannot write an answer");
  }
}

std::vector<AnswerRow> PrefBackend::ReadAnswers() {
  std::vector<AnswerRow> answers;
  if (!HasAnswerTable()) return answers;
  Prepared read(db_.get(), path_, "SELECT wordID, mode, correct, tolerant, time FROM answers ORDER BY id");
  sqlite3_stmt* row = read.get();
  while (read.Next("cannot read the answer history")) {
    const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
    answers.push_back({.wordID = sqlite3_column_int(row, 0),
                       .mode = std::string(mode ? mode : "", static_cast<size_t>(sqlite3_column_bytes(row, 1))),
                       .right = sqlite3_column_int(row, 2) != 0,
                       .tolerant = sqlite3_column_int(row, 3) != 0,
                       .time = sqlite3_column_int64(row, 4)});
  }
  return answers;
}

void PrefBackend::ReplaceAll(const std::map<std::string, int>& ints, const std::map<std::string, std::string>& strings,
                             const std::vector<AnswerRow>& answers) {
  PrefChanges changes;
  changes.clearAll = true;
  for (const auto& [key, value] : ints) changes.ints.emplace(key, value);
  for (const auto& [key, value] : strings) changes.strings.emplace(key, value);
  changes.answers = answers;
  Write(changes);
}

void PrefBackend::CopyTo(const std::string& path) {
  const std::string partial = path + ".partial";
  std::error_code ignored;
  std::filesystem::remove(partial, ignored);
  sqlite3* copy = nullptr;
  if (sqlite3_open_v2(partial.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    const std::string message = partial + ": cannot create the copy: " + (copy ? sqlite3_errmsg(copy) : "out of memory");
    sqlite3_close_v2(copy);
    throw PrefBackendError(message);
  }
  sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_.get(), "main");
  int rc = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
  if (backup) sqlite3_backup_finish(backup);
  const std::string problem = rc == SQLITE_DONE ? "" : sqlite3_errmsg(copy);
  sqlite3_close_v2(copy);
  if (!problem.empty()) {
    std::filesystem::remove(partial, ignored);
    throw PrefBackendError(partial + ": cannot copy the database: " + problem);
  }
  SyncFile(partial);
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  if (error) throw PrefBackendError(path + ": cannot put the copy in place: " + error.message());
  SyncFile(std::filesystem::path(path).parent_path());
}

}  // namespace engine
