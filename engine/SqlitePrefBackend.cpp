// The SQLite file behind a PrefStore (see SqlitePrefBackend.h). The database runs in
// write-ahead-log mode with full syncs, so a committed transaction survives a crash
// or a power cut. Keys and values always travel as bound parameters.
#include "engine/SqlitePrefBackend.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace engine {
namespace {

// How long SQLite retries a locked file before the call fails as busy.
constexpr int kBusyTimeoutMs = 100;

// Runs at each open for writing, hence IF NOT EXISTS. The primary keys are what lets INSERT OR
// REPLACE overwrite a key's old value.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS ints(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS strings(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";

// Expects a primary code, so callers mask with 0xFF first: the extended code 267 becomes 11, which
// is SQLITE_CORRUPT.
bool IsDamageCode(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }

[[noreturn]] void Fail(sqlite3* db, const std::string& path, const std::string& what) {
  const int code = db ? sqlite3_errcode(db) & 0xFF : SQLITE_NOMEM;
  throw PrefBackendError(path + ": " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"), code,
                         IsDamageCode(code));
}

// One prepared statement; every use resets it and drops its bindings.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& path, const char* sql) : db_(db), path_(path) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
      Fail(db_, path_, std::string("cannot prepare \"") + sql + "\"");
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // The text is not copied: it must live until the statement has run. The chained Bind and Run
  // calls below keep to that.
  Statement& Bind(int index, const std::string& text) {
    Check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
    return *this;
  }
  Statement& Bind(int index, int value) {
    Check(sqlite3_bind_int(stmt_, index, value));
    return *this;
  }

  // Steps once: true with a row to read, false when done (the statement is then reset).
  bool Next(const char* what) {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
      // The message is built before the reset, while the connection still describes the failed
      // step.
      const std::string message = path_ + ": " + what + ": " + sqlite3_errmsg(db_);
      Reset();
      throw PrefBackendError(message, rc & 0xFF, IsDamageCode(rc & 0xFF));
    }
    Reset();
    return false;
  }
  // For statements run for their effect: any rows are skipped, and the statement ends up reset.
  void Run(const char* what) {
    while (Next(what)) {
    }
  }

  int Columns() const { return sqlite3_column_count(stmt_); }
  // The value belongs to the current row and is valid only until the next step; it is meant to be
  // handed straight to BindValue.
  sqlite3_value* Value(int column) const { return sqlite3_column_value(stmt_, column); }
  Statement& BindValue(int index, const sqlite3_value* value) {
    Check(sqlite3_bind_value(stmt_, index, value));
    return *this;
  }

  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The length comes from SQLite, so text with a zero byte inside is kept whole; a null column
    // gives an empty string.
    return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
  }
  int Int(int column) const { return sqlite3_column_int(stmt_, column); }

 private:
  void Check(int rc) {
    if (rc == SQLITE_OK) return;
    const std::string message = path_ + ": cannot bind a value: " + sqlite3_errstr(rc);
    Reset();
    throw PrefBackendError(message);
  }
  // sqlite3_reset alone keeps the bindings, which would leave pointers to strings the caller may
  // have freed.
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

  sqlite3* db_;
  const std::string& path_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

// BEGIN IMMEDIATE takes the write lock at once, so a file locked by another writer fails at the
// start and not halfway through the changes.
struct PrefBackend::Statements {
  Statements(sqlite3* db, const std::string& path)
      : begin(db, path, "BEGIN IMMEDIATE"),
        commit(db, path, "COMMIT"),
        clearInts(db, path, "DELETE FROM ints"),
        clearStrings(db, path, "DELETE FROM strings"),
        putInt(db, path, "INSERT OR REPLACE INTO ints(key, value) VALUES(?1, ?2)"),
        deleteInt(db, path, "DELETE FROM ints WHERE key = ?1"),
        putString(db, path, "INSERT OR REPLACE INTO strings(key, value) VALUES(?1, ?2)"),
        deleteString(db, path, "DELETE FROM strings WHERE key = ?1") {}

  Statement begin, commit, clearInts, clearStrings, putInt, deleteInt, putString, deleteString;
};

// This form of close tolerates statements that are not finalized yet: the connection then goes
// with the last of them.
void PrefBackend::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

// Tries to write, then to read, then to read without locks. Only a failed write attempt leads to
// the fallbacks; a folder that cannot be made throws directly.
PrefBackend::PrefBackend(const std::string& path) : path_(path) {
  CreateParentFolders();
  try {
    OpenForWriting();
  } catch (const PrefBackendError& writeError) {
    // The statements go before the connection they were prepared on.
    statements_.reset();
    db_.reset();
    // Damage is passed on, so that the caller hears of it and does not get a half-readable file.
    if (writeError.damaged) throw;
    // Read what is there: normally, else without locks or the write-ahead log
    // (a folder where not even the lock files can be made).
    try {
      OpenReadOnly();
    } catch (const PrefBackendError&) {
      try {
        OpenImmutable();
      } catch (const PrefBackendError&) {
        // The first error is the one reported, since it tells why the file could not be opened as
        // wanted.
        throw writeError;
      }
    }
    // Kept for Write, which throws this text when asked to change a file opened only for reading.
    writeProblem_ = writeError.what();
    writeProblemCode_ = writeError.code;
  }
}

// A file without a log is read as it is, without locks, which leaves nothing
// beside it; one with the log of a game that did not quit needs SQLite's shared
// memory file to read the log.
PrefBackend::PrefBackend(const std::string& path, ReadOnlyTag) : path_(path) {
  std::error_code error;
  const std::string log = path_ + "-wal";
  if (std::filesystem::exists(log, error) && std::filesystem::file_size(log, error) > 0)
    OpenReadOnly();
  else
    OpenImmutable();
  writeProblem_ = path_ + ": opened only to be read";
  writeProblemCode_ = SQLITE_READONLY;
}

// This way of opening makes no folders, tables or write statements, and it throws when the file
// cannot be read.
std::unique_ptr<PrefBackend> PrefBackend::ForReading(const std::string& path) {
  return std::unique_ptr<PrefBackend>(new PrefBackend(path, ReadOnlyTag{}));
}

PrefBackend::~PrefBackend() = default;

void PrefBackend::CreateParentFolders() const {
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  // A bare file name lies in the current folder, so there is nothing to create.
  if (folder.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    throw PrefBackendError(path_ + ": cannot create the folder " + folder.string() + ": " +
                           error.message());
}

// A log left beside the file means that the last game to write it did not close
// it: only then can a write have been cut short, and the whole file is checked.
void PrefBackend::OpenForWriting() {
  CreateWhenMissing();
  std::error_code error;
  // Looked up before Open, because working in write-ahead-log mode makes a -wal file of its own
  // and every start would then look unclean.
  const bool uncleanStop = std::filesystem::exists(path_ + "-wal", error) ||
                           std::filesystem::exists(path_ + "-journal", error);
  Open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, path_);
  // SQLite quietly opens a file read-only when it may not write it. Throwing here sends the
  // constructor to its read-only fallbacks.
  if (sqlite3_db_readonly(db_.get(), "main") == 1)
    throw PrefBackendError(path_ + ": cannot write: the file is read-only", SQLITE_READONLY);
  // The check comes before the first statement that may write. Then the tables are made before the
  // statements that name them are prepared.
  CheckIntegrity(uncleanStop);
  Execute("PRAGMA journal_mode=WAL", "cannot switch to write-ahead logging");
  Execute("PRAGMA synchronous=FULL", "cannot turn on full syncs");
  Execute(kSchema, "cannot create the tables");
  statements_ = std::make_unique<Statements>(db_.get(), path_);
  CreateAnswerTable();
  // Set last, so a failure in any step above leaves the backend unwritable.
  writable_ = true;
}

void PrefBackend::OpenReadOnly() {
  Open(SQLITE_OPEN_READONLY, path_);
  // Opening alone hardly touches the file. This query returns no rows, but it fails unless both
  // tables can be found.
  Execute("SELECT 1 FROM ints, strings LIMIT 0", "cannot read the tables");
}

void PrefBackend::OpenImmutable() {
  // Drops the connection that a failed OpenReadOnly may have left.
  db_.reset();
  // Without locks a write-ahead log is not read: only a file without one reads whole.
  std::error_code error;
  const std::string log = path_ + "-wal";
  if (std::filesystem::exists(log, error) && std::filesystem::file_size(log, error) > 0)
    throw PrefBackendError(path_ + ": cannot be read without its write-ahead log", SQLITE_CANTOPEN);
  char* uri = sqlite3_mprintf("file:%q?immutable=1", path_.c_str());
  if (!uri) throw PrefBackendError(path_ + ": out of memory", SQLITE_NOMEM);
  // Copied so that SQLite's buffer can be freed before Open, which may throw.
  const std::string name = uri;
  sqlite3_free(uri);
  Open(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, name);
  Execute("SELECT 1 FROM ints, strings LIMIT 0", "cannot read the tables");
}

void PrefBackend::Open(int flags, const std::string& name) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  // The handle is owned before the result is checked: a failed open usually still yields one,
  // which has to be closed and holds the error text.
  db_.reset(db);
  if (rc != SQLITE_OK) Fail(db, path_, "cannot open");
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
}

// The tables read in full at every start: checked at every open.
constexpr const char* kTablesReadAtStart[] = {"ints", "strings", "word_summaries", "summary_mark"};

// After an unclean stop one check covers the whole file. Otherwise each listed table that exists
// gets its own check, so the answers, which are not in the list, add no time to a normal start.
void PrefBackend::CheckIntegrity(bool wholeFile) {
  std::vector<std::string> checks;
  if (wholeFile) checks.emplace_back("PRAGMA quick_check");
  for (const char* table : kTablesReadAtStart)
    if (!wholeFile && HasTable(table)) checks.push_back(std::string("PRAGMA quick_check(") + table + ")");
  for (const std::string& sql : checks) {
    Statement check(db_.get(), path_, sql.c_str());
    std::string verdict;
    while (check.Next("cannot check the database")) verdict += verdict.empty() ? check.Text(0) : "; " + check.Text(0);
    // A sound database gives the single row "ok"; anything else is a list of problems, joined
    // above and cut to 200 characters for the message.
    if (verdict != "ok")
      throw PrefBackendError(path_ + ": the database is damaged: " + verdict.substr(0, 200), SQLITE_CORRUPT, true);
  }
}

// Accepts several statements in one string and stops at the first that fails. Rows are thrown
// away.
void PrefBackend::Execute(const char* sql, const char* what) {
  if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    Fail(db_.get(), path_, what);
}

// Adds to the maps and overwrites equal keys, but does not empty them first.
void PrefBackend::LoadInto(std::map<std::string, int>& ints,
                           std::map<std::string, std::string>& strings) {
  Statement readInts(db_.get(), path_, "SELECT key, value FROM ints");
  while (readInts.Next("cannot read the ints")) ints[readInts.Text(0)] = readInts.Int(1);
  Statement readStrings(db_.get(), path_, "SELECT key, value FROM strings");
  while (readStrings.Next("cannot read the strings"))
    strings[readStrings.Text(0)] = readStrings.Text(1);
}

// Either all the changes are stored or none. The rollback also matters for the next call, since
// BEGIN fails inside a transaction that is still open.
void PrefBackend::Write(const PrefChanges& changes) {
  if (!writable_) throw PrefBackendError(writeProblem_);
  try {
    WriteInTransaction(changes);
  } catch (const PrefBackendError&) {
    RollBackIfOpen();
    throw;
  }
}

// VACUUM INTO writes a compact copy that includes what is committed in the log. SQLite refuses a
// target that already has content.
void PrefBackend::CopyTo(const std::string& file) {
  Statement(db_.get(), path_, "VACUUM INTO ?1").Bind(1, file).Run("cannot copy the database");
}

void PrefBackend::WriteInTransaction(const PrefChanges& changes) {
  Statements& s = *statements_;
  s.begin.Run("cannot start a transaction");
  // Erasing comes first, so that values set after the erasure in the same set of changes survive
  // it.
  if (changes.clearAll) {
    s.clearInts.Run("cannot erase the ints");
    s.clearStrings.Run("cannot erase the strings");
    ClearAnswers();
    ClearSummaries();
  }
  WriteKeys(changes);
  AppendAnswers(changes.answers);
  // Follows AppendAnswers, because the mark of the figures is read from the newest stored answer.
  if (changes.summary) WriteSummaries(*changes.summary);
  s.commit.Run("cannot commit");
}

// Apart from Write so that NewFile can keep one transaction open over many calls.
void PrefBackend::BeginTransaction() { statements_->begin.Run("cannot start a transaction"); }

void PrefBackend::CommitTransaction() { statements_->commit.Run("cannot commit"); }

// A key without a value is to be deleted; deleting one that is not stored does nothing. Needs an
// open transaction if the keys are to be stored together.
void PrefBackend::WriteKeys(const PrefChanges& changes) {
  Statements& s = *statements_;
  for (const auto& [key, value] : changes.ints) {
    if (value)
      s.putInt.Bind(1, key).Bind(2, *value).Run("cannot write an int");
    else
      s.deleteInt.Bind(1, key).Run("cannot delete an int");
  }
  for (const auto& [key, value] : changes.strings) {
    if (value)
      s.putString.Bind(1, key).Bind(2, *value).Run("cannot write a string");
    else
      s.deleteString.Bind(1, key).Run("cannot delete a string");
  }
}

namespace {

// Table names cannot be bound as parameters, so they are quoted here: a"b becomes "a""b".
std::string QuotedName(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Does no integrity check and creates no tables, so RecoverRows can open a file that PrefBackend
// would reject as damaged.
struct Connection {
  explicit Connection(const std::string& path, int flags) {
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) Fail(db, path, "cannot open");
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
  }
  ~Connection() { sqlite3_close_v2(db); }
  sqlite3* db = nullptr;
};

bool HasTable(sqlite3* db, const std::string& path, const std::string& table) {
  Statement find(db, path, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  find.Bind(1, table);
  const bool found = find.Next("cannot list the tables");
  if (found) find.Run("cannot list the tables");
  return found;
}

// Copies the rows of `table` until the first that cannot be read.
int CopyReadableRows(Connection& from, const std::string& fromPath, Connection& to, const std::string& toPath,
                     const std::string& table) {
  // Declared outside the try, so the count survives the error that ends the copying.
  int copied = 0;
  try {
    Statement rows(from.db, fromPath, ("SELECT * FROM " + QuotedName(table)).c_str());
    std::unique_ptr<Statement> insert;
    while (rows.Next("cannot read a row")) {
      // Prepared at the first row, so a table with no readable row needs no insert. Three columns
      // give VALUES(?,?,?), and OR IGNORE keeps a row that the new file already holds under the
      // same key.
      if (!insert) {
        std::string sql = "INSERT OR IGNORE INTO " + QuotedName(table) + " VALUES(";
        for (int c = 0; c < rows.Columns(); ++c) sql += c ? ",?" : "?";
        insert = std::make_unique<Statement>(to.db, toPath, (sql + ")").c_str());
      }
      for (int c = 0; c < rows.Columns(); ++c) insert->BindValue(c + 1, rows.Value(c));
      insert->Run("cannot write a recovered row");
      ++copied;
    }
  } catch (const PrefBackendError& error) {
    // Damage, an SQL error or a read error ends this table with the rows copied so far. Other
    // failures, such as a full disk, are passed on.
    if (error.damaged || error.code == SQLITE_ERROR || error.code == SQLITE_IOERR) return copied;
    throw;
  }
  return copied;
}

}  // namespace

int RecoverRows(const std::string& damaged, const std::string& fresh) {
  // Opened outside the try: a new file that cannot be opened is an error for the caller, and the
  // handler below needs this connection.
  Connection to(fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  int copied = 0;
  try {
    Connection from(damaged, SQLITE_OPEN_READONLY);
    // The list is read in full before the transaction starts. SQLite's own sqlite_ tables are left
    // out, as they cannot be created by a statement.
    std::vector<std::pair<std::string, std::string>> tables;
    {
      Statement list(from.db, damaged,
                     "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
      while (list.Next("cannot list the tables")) tables.emplace_back(list.Text(0), list.Text(1));
    }
    Statement(to.db, fresh, "BEGIN IMMEDIATE").Run("cannot start a transaction");
    for (const auto& [table, sql] : tables) {
      // A table the new file lacks is made from its old definition; if that fails, only this table
      // is skipped.
      if (!HasTable(to.db, fresh, table) && sqlite3_exec(to.db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        continue;
      copied += CopyReadableRows(from, damaged, to, fresh, table);
    }
    Statement(to.db, fresh, "COMMIT").Run("cannot commit the recovered rows");
  } catch (const PrefBackendError& error) {
    // Commits what was copied before the error. If listing the tables failed, no transaction is
    // open and there is nothing to commit.
    if (sqlite3_get_autocommit(to.db) == 0) sqlite3_exec(to.db, "COMMIT", nullptr, nullptr, nullptr);
    // These codes count as a source that can be read no further, so the number of rows saved is
    // returned, possibly 0.
    if (!error.damaged && error.code != SQLITE_ERROR && error.code != SQLITE_IOERR && error.code != SQLITE_CANTOPEN)
      throw;
  }
  return copied;
}

// SQLite ends the transaction by itself on some errors, and a ROLLBACK would then fail; autocommit
// is 0 only while one is open.
void PrefBackend::RollBackIfOpen() {
  if (sqlite3_get_autocommit(db_.get()) == 0)
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

namespace {
// The flags let it open a folder as well as a file.
bool Sync(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}
}  // namespace

// A missing file is first made whole in a draft beside it: the schema and the
// write-ahead-log mode in one go, without a journal or syncs, then flushed once and
// linked into place, which never replaces a file another game made meanwhile. That
// costs two syncs where creating it in place costs one per step. When anything
// fails the draft goes, and the file is created in place as before. Drafts left by
// a first start that was cut short are removed first.
void PrefBackend::RemoveStaleDrafts() const {
  const std::filesystem::path file(path_);
  const std::string prefix = file.filename().string() + ".new-";
  // A path without a folder has an empty parent, which cannot be listed, so "." stands in for it.
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  std::error_code error;
  // Collected first and removed afterwards, so the folder does not change while it is being
  // listed. A folder that cannot be read gives no drafts.
  std::vector<std::filesystem::path> drafts;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) drafts.push_back(entry.path());
  for (const auto& draft : drafts) std::filesystem::remove(draft, error);
}

void PrefBackend::CreateWhenMissing() {
  std::error_code error;
  // When it cannot be told whether the file exists, nothing is made here and opening it reports
  // the problem.
  if (std::filesystem::exists(path_, error) || error) return;
  RemoveStaleDrafts();
  std::string draft = path_ + ".new-XXXXXX";
  // mkstemp puts a unique ending in place of the X's and creates the file empty, which SQLite
  // accepts as a new database. Its descriptor is not needed, as SQLite opens its own.
  const int fd = mkstemp(draft.data());
  if (fd < 0) return;
  close(fd);
  bool made = false;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(draft.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  // db_ holds the draft for a while, so that Execute and CreateAnswerTable work on it.
  db_.reset(db);
  try {
    if (rc == SQLITE_OK) {
      Execute("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", "cannot start the new file");
      Execute(kSchema, "cannot create the tables");
      CreateAnswerTable();
      // The commit comes first because the journal mode cannot change inside a transaction.
      Execute("COMMIT; PRAGMA journal_mode=WAL", "cannot finish the new file");
      made = true;
    }
  } catch (const PrefBackendError&) {
  }
  // Finalized before the close: a statement still alive would keep the connection open and its log
  // beside the draft.
  answerStatements_.reset();
  db_.reset();
  // The order matters: the draft gets its final name only once it is complete without a log and
  // flushed to disk.
  made = made && !std::filesystem::exists(draft + "-wal", error) && Sync(draft, O_RDONLY) &&
         link(draft.c_str(), path_.c_str()) == 0;
  // After a successful link the file has two names, so removing the draft's name leaves the file
  // itself in place.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(draft + suffix, error);
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  // The new name is an entry of the folder, and flushing the folder makes that entry survive a
  // power cut.
  if (made) Sync(folder.empty() ? "." : folder.string(), O_RDONLY | O_DIRECTORY);
}

}  // namespace engine
