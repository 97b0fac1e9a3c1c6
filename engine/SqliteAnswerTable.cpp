// The answer history of the preference file and the word figures kept beside it
// (see SqlitePrefBackend.h): their schema, appending a frame's answers and
// figures inside the frame's transaction, reading them back, and writing a whole
// new file for an import.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "engine/SqlitePrefBackend.h"

namespace engine {
namespace {

// The word figures and their mark (one row: the rule's version and the last
// answer they cover, with that answer's word and time to recognise it by) are
// kept in tables of their own, so a release that knows only the answers reads
// and writes the file as before.
constexpr const char* kAnswerSchema =
    "CREATE TABLE IF NOT EXISTS answers(id INTEGER PRIMARY KEY, wordID INTEGER NOT NULL, "
    "mode TEXT NOT NULL, correct INTEGER NOT NULL, tolerant INTEGER NOT NULL, time INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS word_summaries(wordID INTEGER PRIMARY KEY, box INTEGER NOT NULL, "
    "due INTEGER NOT NULL, seen INTEGER NOT NULL, correct INTEGER NOT NULL, wrong INTEGER NOT NULL, "
    "last INTEGER NOT NULL, firstLearnt INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS summary_mark(one INTEGER PRIMARY KEY CHECK (one = 1), version INTEGER NOT NULL, "
    "answerID INTEGER NOT NULL, wordID INTEGER NOT NULL, time INTEGER NOT NULL)";

// SQLite hands back a null handle only when it cannot allocate one, so null is reported as out of
// memory. The mask keeps the primary code of an extended one, which the damage test compares with.
[[noreturn]] void Fail(sqlite3* db, const std::string& path, const std::string& what) {
  const int code = db ? sqlite3_errcode(db) & 0xFF : SQLITE_NOMEM;
  throw PrefBackendError(path + ": " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"), code,
                         code == SQLITE_CORRUPT || code == SQLITE_NOTADB);
}

// A prepared statement that is finalized with its owner.
class Prepared {
 public:
  // Keeps a reference to `path`, so the string must outlive the statement; PrefBackend passes its
  // own path_. When preparing fails, SQLite leaves stmt_ null and the constructor throws with
  // nothing to finalize.
  Prepared(sqlite3* db, const std::string& path, const char* sql) : db_(db), path_(path) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
      Fail(db, path, std::string("cannot prepare \"") + sql + "\"");
  }
  ~Prepared() { sqlite3_finalize(stmt_); }
  // A copy would finalize the same handle a second time.
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;

  sqlite3_stmt* get() const { return stmt_; }
  // Steps once: true with a row to read, false when done (then reset).
  bool Next(const char* what) {
    // A row is returned without a reset, because its columns can be read only until the next step
    // or reset. A caller that expects one row therefore calls Next again to end the read and make
    // the statement ready for reuse.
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

// Returns false when the file cannot be opened or flushed; the descriptor is closed in both
// outcomes of fsync.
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

// The plain question marks are numbered from left to right, five to a row: AppendSql(3) takes
// parameters 1 to 15, and a batch of 64 rows takes 320. BindAnswer relies on this order of
// columns.
std::string AppendSql(std::size_t rows) {
  std::string sql = "INSERT INTO answers(wordID, mode, correct, tolerant, time) VALUES(?, ?, ?, ?, ?)";
  for (std::size_t i = 1; i < rows; ++i) sql += ", (?, ?, ?, ?, ?)";
  return sql;
}

}  // namespace

// Preparing looks up the table names, so the tables must exist before this is constructed. The
// statements are kept and reused, which spares parsing the SQL again for each frame.
struct PrefBackend::AnswerStatements {
  AnswerStatements(sqlite3* db, const std::string& path)
      : append(db, path, AppendSql(1).c_str()),
        appendBatch(db, path, AppendSql(kBatchRows).c_str()),
        clear(db, path, "DELETE FROM answers"),
        clearSummaries(db, path, "DELETE FROM word_summaries"),
        clearMark(db, path, "DELETE FROM summary_mark"),
        putSummary(db, path, "INSERT OR REPLACE INTO word_summaries VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
        lastAnswer(db, path, "SELECT id, wordID, time FROM answers ORDER BY id DESC LIMIT 1"),
        putMark(db, path, "INSERT OR REPLACE INTO summary_mark VALUES(1, ?1, ?2, ?3, ?4)") {}

  Prepared append, appendBatch, clear, clearSummaries, clearMark, putSummary, lastAnswer, putMark;
};

namespace {
// The answer of a statement's row whose first five columns are those of the table.
void ReadAnswer(sqlite3_stmt* row, AnswerRow& answer) {
  // The text is fetched before its byte count, so that the count is that of the UTF-8 form. A null
  // mode reads as an empty string.
  const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
  answer.wordID = sqlite3_column_int(row, 0);
  answer.mode.assign(mode ? mode : "", static_cast<size_t>(sqlite3_column_bytes(row, 1)));
  answer.right = sqlite3_column_int(row, 2) != 0;
  answer.tolerant = sqlite3_column_int(row, 3) != 0;
  answer.time = HeldAnswerTime(sqlite3_column_int64(row, 4));
}

// `first` is the 1-based number of the row's first parameter. The mode is bound without a copy, so
// `row` must stay alive and unchanged until the statement has been stepped.
void BindAnswer(sqlite3_stmt* statement, int first, const AnswerRow& row) {
  sqlite3_bind_int(statement, first, row.wordID);
  sqlite3_bind_text64(statement, first + 1, row.mode.data(), row.mode.size(), SQLITE_STATIC, SQLITE_UTF8);
  sqlite3_bind_int(statement, first + 2, row.right ? 1 : 0);
  sqlite3_bind_int(statement, first + 3, row.tolerant ? 1 : 0);
  sqlite3_bind_int64(statement, first + 4, row.time);
}
}  // namespace

// Defined where AnswerStatements is complete, so that deleting it finalizes its statements.
void PrefBackend::AnswerStatementsDeleter::operator()(AnswerStatements* statements) const { delete statements; }

// Needs an open db_. The schema runs first because the statements cannot be prepared without the
// tables; on a file that has them already it changes nothing.
void PrefBackend::CreateAnswerTable() {
  Execute(kAnswerSchema, "cannot create the answer history");
  answerStatements_.reset(new AnswerStatements(db_.get(), path_));
}

// The second Next steps past the single match, which ends the read on sqlite_master before the
// caller goes on.
bool PrefBackend::HasTable(const char* name) {
  Prepared find(db_.get(), path_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  sqlite3_bind_text(find.get(), 1, name, -1, SQLITE_STATIC);
  bool found = find.Next("cannot look for a table");
  if (found) find.Next("cannot look for a table");
  return found;
}

bool PrefBackend::HasAnswerTable() { return HasTable("answers"); }

void PrefBackend::ClearAnswers() { answerStatements_->clear.Next("cannot erase the answer history"); }

// No id is given, so SQLite takes the largest one plus 1 and the ids follow the order of the
// vector. With 150 answers, two batches write 0 to 127 and the last 22 go singly; an empty vector
// writes nothing.
void PrefBackend::AppendAnswers(const std::vector<AnswerRow>& answers) {
  std::size_t next = 0;
  Prepared& batch = answerStatements_->appendBatch;
  for (; next + kBatchRows <= answers.size(); next += kBatchRows) {
    // Row 0 fills parameters 1 to 5, row 1 fills 6 to 10 and row 63 fills 316 to 320.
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
  ForEachAnswerAfter(0, [&](const AnswerRow& row) { answers.push_back(row); });
  return answers;
}

// Passes on the answers whose id is greater than `id`, in the order they were appended; 0 gives
// the whole history, since ids start at 1. A file without the table gives no answers and no error.
void PrefBackend::ForEachAnswerAfter(std::int64_t id, const std::function<void(const AnswerRow&)>& answer) {
  if (!HasAnswerTable()) return;
  Prepared read(db_.get(), path_,
                "SELECT wordID, mode, correct, tolerant, time FROM answers WHERE id > ?1 ORDER BY id");
  sqlite3_bind_int64(read.get(), 1, id);
  // One row object serves the whole loop, so a callback that wants to keep an answer must copy it.
  AnswerRow current;
  while (read.Next("cannot read the answer history")) {
    ReadAnswer(read.get(), current);
    answer(current);
  }
}

// The mark goes with the figures: left behind, it could vouch for an emptied table.
void PrefBackend::ClearSummaries() {
  answerStatements_->clearSummaries.Next("cannot erase the word figures");
  answerStatements_->clearMark.Next("cannot erase the word figures");
}

// Must run after the frame's answers are appended, in the same transaction, because the mark names
// the newest answer in the table. Words that are not in `changes` keep their rows unless `rewrite`
// is set.
void PrefBackend::WriteSummaries(const SummaryChanges& changes) {
  AnswerStatements& s = *answerStatements_;
  if (changes.rewrite) s.clearSummaries.Next("cannot erase the word figures");
  for (const auto& [wordID, w] : changes.words) {
    sqlite3_stmt* put = s.putSummary.get();
    sqlite3_bind_int(put, 1, wordID);
    sqlite3_bind_int(put, 2, w.box);
    sqlite3_bind_int64(put, 3, w.due);
    sqlite3_bind_int(put, 4, w.seen);
    sqlite3_bind_int(put, 5, w.right);
    sqlite3_bind_int(put, 6, w.wrong);
    sqlite3_bind_int64(put, 7, w.last);
    sqlite3_bind_int64(put, 8, w.firstLearnt);
    s.putSummary.Next("cannot write the word figures");
  }
  // With an empty history the mark holds zeros, and ReadSummaries then looks for no answer to
  // compare.
  std::int64_t lastID = 0, lastTime = 0;
  int lastWord = 0;
  if (s.lastAnswer.Next("cannot read the answer history")) {
    lastID = sqlite3_column_int64(s.lastAnswer.get(), 0);
    lastWord = sqlite3_column_int(s.lastAnswer.get(), 1);
    lastTime = sqlite3_column_int64(s.lastAnswer.get(), 2);
    // The columns are read by now; this step ends the query, so that the next call starts again
    // from its first row.
    s.lastAnswer.Next("cannot read the answer history");
  }
  sqlite3_stmt* mark = s.putMark.get();
  sqlite3_bind_int(mark, 1, changes.version);
  sqlite3_bind_int64(mark, 2, lastID);
  sqlite3_bind_int(mark, 3, lastWord);
  sqlite3_bind_int64(mark, 4, lastTime);
  s.putMark.Next("cannot write the mark of the word figures");
}

// `valid` is set only at the end, so each early return means that the stored figures cannot be
// used: a table or the mark is missing, the rule's version differs, or the marked answer is not
// the one in the history.
StoredSummaries PrefBackend::ReadSummaries(int version) {
  StoredSummaries stored;
  if (!HasTable("word_summaries") || !HasTable("summary_mark") || !HasAnswerTable()) return stored;
  Prepared mark(db_.get(), path_, "SELECT version, answerID, wordID, time FROM summary_mark WHERE one = 1");
  if (!mark.Next("cannot read the mark of the word figures")) return stored;
  const bool sameRule = sqlite3_column_int(mark.get(), 0) == version;
  const std::int64_t through = sqlite3_column_int64(mark.get(), 1);
  const int word = sqlite3_column_int(mark.get(), 2);
  const std::int64_t time = sqlite3_column_int64(mark.get(), 3);
  mark.Next("cannot read the mark of the word figures");
  if (!sameRule) return stored;
  // The id alone proves little, because ids start again at 1 once the history is erased. If the
  // mark says answer 40 was word 7 and answer 40 is now word 12, the figures belong to another
  // history and are dropped.
  if (through > 0) {
    Prepared at(db_.get(), path_, "SELECT wordID, time FROM answers WHERE id = ?1");
    sqlite3_bind_int64(at.get(), 1, through);
    if (!at.Next("cannot read the answer history")) return stored;
    const bool same = sqlite3_column_int(at.get(), 0) == word && sqlite3_column_int64(at.get(), 1) == time;
    at.Next("cannot read the answer history");
    if (!same) return stored;
  }
  Prepared read(db_.get(), path_,
                "SELECT wordID, box, due, seen, correct, wrong, last, firstLearnt FROM word_summaries");
  sqlite3_stmt* row = read.get();
  while (read.Next("cannot read the word figures")) {
    const int wordID = sqlite3_column_int(row, 0);
    const std::int64_t firstLearnt = sqlite3_column_int64(row, 7);
    // A negative firstLearnt is kept apart as -1 and does not pass through HeldAnswerTime as the
    // other times do.
    stored.words[wordID] = {.wordID = wordID,
                            .box = sqlite3_column_int(row, 1),
                            .due = HeldAnswerTime(sqlite3_column_int64(row, 2)),
                            .seen = sqlite3_column_int(row, 3),
                            .right = sqlite3_column_int(row, 4),
                            .wrong = sqlite3_column_int(row, 5),
                            .last = HeldAnswerTime(sqlite3_column_int64(row, 6)),
                            .firstLearnt = firstLearnt < 0 ? -1 : HeldAnswerTime(firstLearnt)};
  }
  // Answers with a greater id are not counted in these figures; ForEachAnswerAfter can go on from
  // here.
  stored.coveredThrough = through;
  stored.valid = true;
  return stored;
}

// One transaction spans both reads, so keys and answers come from the same state of the file even
// if another connection commits in between. `keys` is called once, before the first answer.
void PrefBackend::ReadConsistently(
    const std::function<void(std::map<std::string, int>, std::map<std::string, std::string>)>& keys,
    const std::function<void(const AnswerRow&)>& answer) {
  Execute("BEGIN", "cannot start reading");
  // Ends the transaction on every way out, also when a callback throws. Its result is ignored, as
  // a destructor must not throw.
  struct EndRead {
    sqlite3* db;
    ~EndRead() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
  } endRead{db_.get()};
  std::map<std::string, int> ints;
  std::map<std::string, std::string> strings;
  LoadInto(ints, strings);
  keys(std::move(ints), std::move(strings));
  ForEachAnswerAfter(0, answer);
}

PrefBackend::NewFile::NewFile(const std::string& path) {
  std::error_code ignored;
  // A log left from an earlier file of this name would be taken for part of the new one.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ignored);
  file_ = std::make_unique<PrefBackend>(path);
  // The PrefBackend constructor falls back to reading when it cannot write, so success has to be
  // asked for.
  if (!file_->IsWritable()) throw PrefBackendError(file_->WriteProblem());
  // Nothing reads the file before it is complete: it is written without a
  // journal and flushed once, at the end.
  file_->Execute("PRAGMA journal_mode=OFF", "cannot turn off the journal");
  file_->Execute("PRAGMA synchronous=OFF", "cannot turn off syncs");
  // Opened after the two settings, since SQLite does not change them inside a transaction.
  file_->BeginTransaction();
  batch_.reserve(kBatchRows);
}

PrefBackend::NewFile::~NewFile() {
  if (file_) file_->RollBackIfOpen();
}

// Rows are held back until 64 are there, so that AppendAnswers can use its batch statement; Finish
// writes the rest.
void PrefBackend::NewFile::Append(const AnswerRow& row) {
  batch_.push_back(row);
  if (batch_.size() < kBatchRows) return;
  file_->AppendAnswers(batch_);
  batch_.clear();
}

void PrefBackend::NewFile::Finish(const PrefChanges& keys) {
  // Copied because path_ goes away with file_ below, while the checks after it still need the
  // path.
  const std::string path = file_->path_;
  // The remaining answers come before the figures, whose mark must name the last of them.
  file_->AppendAnswers(batch_);
  batch_.clear();
  file_->WriteKeys(keys);
  if (keys.summary) file_->WriteSummaries(*keys.summary);
  file_->CommitTransaction();
  file_->Execute("PRAGMA journal_mode=WAL", "cannot switch back to write-ahead logging");
  // Closing the last connection folds the log into the file and removes it. A log that is still
  // there means the file alone is incomplete.
  file_.reset();
  if (std::filesystem::exists(path + "-wal")) throw PrefBackendError(path + ": the log was not folded into the file");
  if (!SyncFile(path)) throw PrefBackendError(path + ": cannot flush the file to disk");
}

// The answers go in through Append; Finish takes only the keys and the figures from `contents`.
void PrefBackend::WriteNewFile(const std::string& path, const PrefChanges& contents) {
  NewFile file(path);
  for (const AnswerRow& row : contents.answers) file.Append(row);
  file.Finish(contents);
}

}  // namespace engine
