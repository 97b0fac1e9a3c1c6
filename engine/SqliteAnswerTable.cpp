// The answer history table of the preference file (see SqlitePrefBackend.h): its
// schema, appending a frame's answers inside the frame's transaction, reading the
// history back, and writing a whole new file for an import.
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

bool SyncFile(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

// Answers are appended by batches of this many rows, one statement for each
// batch, so that a whole history is written quickly; the rest go one by one.
constexpr std::size_t kBatchRows = 64;

std::string AppendSql(std::size_t rows) {
  std::string sql = "INSERT INTO answers(wordID, mode, correct, tolerant, time) VALUES(?, ?, ?, ?, ?)";
  for (std::size_t i = 1; i < rows; ++i) sql += ", (?, ?, ?, ?, ?)";
  return sql;
}

}  // namespace

struct PrefBackend::AnswerStatements {
  AnswerStatements(sqlite3* db, const std::string& path)
      : append(db, path, AppendSql(1).c_str()),
        appendBatch(db, path, AppendSql(kBatchRows).c_str()),
        clear(db, path, "DELETE FROM answers") {}

  Prepared append, appendBatch, clear;
};

namespace {
void BindAnswer(sqlite3_stmt* statement, int first, const AnswerRow& row) {
  sqlite3_bind_int(statement, first, row.wordID);
  sqlite3_bind_text64(statement, first + 1, row.mode.data(), row.mode.size(), SQLITE_STATIC, SQLITE_UTF8);
  sqlite3_bind_int(statement, first + 2, row.right ? 1 : 0);
  sqlite3_bind_int(statement, first + 3, row.tolerant ? 1 : 0);
  sqlite3_bind_int64(statement, first + 4, row.time);
}
}  // namespace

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
  std::size_t next = 0;
  Prepared& batch = answerStatements_->appendBatch;
  for (; next + kBatchRows <= answers.size(); next += kBatchRows) {
    for (std::size_t i = 0; i < kBatchRows; ++i) BindAnswer(batch.get(), static_cast<int>(5 * i + 1), answers[next + i]);
    batch.Next("cannot write the answers");
  }
  Prepared& one = answerStatements_->append;
  for (; next < answers.size(); ++next) {
    BindAnswer(one.get(), 1, answers[next]);
    one.Next("cannot write an answer");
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
                       .time = HeldAnswerTime(sqlite3_column_int64(row, 4))});
  }
  return answers;
}

void PrefBackend::ReadConsistently(
    const std::function<void(std::map<std::string, int>, std::map<std::string, std::string>)>& keys,
    const std::function<void(const AnswerRow&)>& answer) {
  Execute("BEGIN", "cannot start reading");
  struct EndRead {
    sqlite3* db;
    ~EndRead() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
  } endRead{db_.get()};
  std::map<std::string, int> ints;
  std::map<std::string, std::string> strings;
  LoadInto(ints, strings);
  keys(std::move(ints), std::move(strings));
  if (!HasAnswerTable()) return;
  Prepared read(db_.get(), path_, "SELECT wordID, mode, correct, tolerant, time FROM answers ORDER BY id");
  sqlite3_stmt* row = read.get();
  AnswerRow current;
  while (read.Next("cannot read the answer history")) {
    const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
    current.wordID = sqlite3_column_int(row, 0);
    current.mode.assign(mode ? mode : "", static_cast<size_t>(sqlite3_column_bytes(row, 1)));
    current.right = sqlite3_column_int(row, 2) != 0;
    current.tolerant = sqlite3_column_int(row, 3) != 0;
    current.time = HeldAnswerTime(sqlite3_column_int64(row, 4));
    answer(current);
  }
}

PrefBackend::NewFile::NewFile(const std::string& path) {
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ignored);
  file_ = std::make_unique<PrefBackend>(path);
  if (!file_->IsWritable()) throw PrefBackendError(file_->WriteProblem());
  // Nothing reads the file before it is complete: it is written without a
  // journal and flushed once, at the end.
  file_->Execute("PRAGMA journal_mode=OFF", "cannot turn off the journal");
  file_->Execute("PRAGMA synchronous=OFF", "cannot turn off syncs");
  file_->BeginTransaction();
  batch_.reserve(kBatchRows);
}

PrefBackend::NewFile::~NewFile() {
  if (file_) file_->RollBackIfOpen();
}

void PrefBackend::NewFile::Append(const AnswerRow& row) {
  batch_.push_back(row);
  if (batch_.size() < kBatchRows) return;
  file_->AppendAnswers(batch_);
  batch_.clear();
}

void PrefBackend::NewFile::Finish(const PrefChanges& keys) {
  const std::string path = file_->path_;
  file_->AppendAnswers(batch_);
  batch_.clear();
  file_->WriteKeys(keys);
  file_->CommitTransaction();
  file_->Execute("PRAGMA journal_mode=WAL", "cannot switch back to write-ahead logging");
  file_.reset();
  if (std::filesystem::exists(path + "-wal")) throw PrefBackendError(path + ": the log was not folded into the file");
  if (!SyncFile(path)) throw PrefBackendError(path + ": cannot flush the file to disk");
}

void PrefBackend::WriteNewFile(const std::string& path, const PrefChanges& contents) {
  NewFile file(path);
  for (const AnswerRow& row : contents.answers) file.Append(row);
  file.Finish(contents);
}

}  // namespace engine
