// Tests of the preference store: the two key spaces, commits and reopening, files
// that cannot be used, and a writer killed at random moments.
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/PrefStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Collects what the engine logs while it is alive.
class LogCapture {
 public:
  // Members are initialised in declaration order, so lines_ must stay above previous_: installing
  // the sink is part of building previous_, and a line logged from then on is appended to lines_.
  // The sink holds this, so a capture must stay where it was built.
  LogCapture() : previous_(SetLogSink([this](std::string_view line) { lines_.emplace_back(line); })) {}
  // Puts back the sink found at construction. Nested captures must therefore end in reverse order,
  // as locals in one scope do.
  ~LogCapture() { SetLogSink(std::move(previous_)); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  LogSink previous_;
};

// Gives each test a folder named after the test and the process id, so test processes running side
// by side don't share a database. SetUp clears the folder first, because a process id can come
// round again with files still there.
class PrefStoreFileTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::path(testing::TempDir()) /
              ("motmot-prefs-" + std::string(info->name()) + "-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    path_ = (folder_ / "prefs.sqlite").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
  std::string path_;
};

// Expects the four writes of the test below and runs on both the live and the reopened store, so
// the two must answer alike. A key held in one space has to read as absent, with its default, in
// the other.
void ExpectSeparateSpaces(const PrefStore& store) {
  EXPECT_EQ(store.GetInt("shared"), 7);
  EXPECT_EQ(store.GetString("shared"), "seven");
  EXPECT_EQ(store.GetString("onlyInt", "none"), "none");
  EXPECT_FALSE(store.HasStringKey("onlyInt"));
  EXPECT_TRUE(store.HasIntKey("onlyInt"));
  EXPECT_EQ(store.GetInt("onlyString", -1), -1);
  EXPECT_FALSE(store.HasIntKey("onlyString"));
  EXPECT_TRUE(store.HasStringKey("onlyString"));
}

TEST_F(PrefStoreFileTest, IntsAndStringsAreSeparateSpacesOnDiskToo) {
  {
    PrefStore store(path_);
    ASSERT_TRUE(store.IsPersistent());
    store.SetInt("shared", 7);
    store.SetString("shared", "seven");
    store.SetInt("onlyInt", 1);
    // The value looks like a number on purpose of the check: a lookup that converted between the
    // spaces would give 12 for GetInt("onlyString", -1) instead of -1.
    store.SetString("onlyString", "12");
    ExpectSeparateSpaces(store);
    ASSERT_TRUE(store.Commit());
  }
  PrefStore reopened(path_);
  ExpectSeparateSpaces(reopened);
}

TEST(PrefStoreTest, MissingKeysReadAsTheirDefaults) {
  PrefStore store;
  EXPECT_EQ(store.GetInt("absent"), 0);
  EXPECT_EQ(store.GetInt("absent", 4), 4);
  EXPECT_EQ(store.GetString("absent"), "");
  EXPECT_EQ(store.GetString("absent", "maybe"), "maybe");
  // A stored empty string counts as present, so it wins over the default "maybe"; absence is
  // decided by the key and not by the value.
  store.SetString("empty", "");
  EXPECT_EQ(store.GetString("empty", "maybe"), "");
  EXPECT_TRUE(store.HasStringKey("empty"));
}

TEST(PrefStoreTest, DeleteKeyErasesTheKeyInBothSpaces) {
  PrefStore store;
  store.SetInt("k", 1);
  store.SetString("k", "one");
  store.SetInt("other", 2);
  store.DeleteKey("k");
  EXPECT_FALSE(store.HasIntKey("k"));
  EXPECT_FALSE(store.HasStringKey("k"));
  EXPECT_EQ(store.GetInt("other"), 2);
}

// Keys go in as b, then a, and come out sorted, because nlohmann::json keeps object members in key
// order by default. The text comparison depends on that order.
TEST(PrefStoreTest, DumpListsBothSpacesInKeyOrder) {
  PrefStore store;
  store.SetInt("b", 2);
  store.SetInt("a", -1);
  store.SetString("z", "l'abeille");
  store.SetString("a", "");
  EXPECT_EQ(store.Dump().dump(), R"({"ints":{"a":-1,"b":2},"strings":{"a":"","z":"l'abeille"}})");
}

// With no path, Commit succeeds and clears the pending state although IsPersistent is false. A
// store whose path could not be opened differs: its Commit returns false and its changes stay
// pending.
TEST(PrefStoreTest, MemoryStoreCommitsAtOnce) {
  PrefStore store;
  store.SetInt("points", 3);
  EXPECT_TRUE(store.HasPendingChanges());
  EXPECT_TRUE(store.Commit());
  EXPECT_FALSE(store.HasPendingChanges());
  EXPECT_FALSE(store.IsPersistent());
  EXPECT_EQ(store.GetInt("points"), 3);
}

TEST(PrefStoreTest, GlobalStoreDefaultsToMemoryAndCanBeReplaced) {
  // The global store outlives a single test, so it is replaced first to drop values set earlier.
  // Passing null installs an empty memory store, which the last lines rely on again to leave
  // nothing behind.
  SetPrefs(nullptr);
  EXPECT_FALSE(Prefs().IsPersistent());
  Prefs().SetInt("totalCoins", 20);
  auto replacement = std::make_unique<PrefStore>();
  replacement->SetInt("totalCoins", 5);
  SetPrefs(std::move(replacement));
  EXPECT_EQ(Prefs().GetInt("totalCoins"), 5);
  SetPrefs(nullptr);
  EXPECT_FALSE(Prefs().HasIntKey("totalCoins"));
}

TEST_F(PrefStoreFileTest, ValuesSurviveReopeningExactly) {
  // The "nul" entry needs the explicit length 3, since building a string from the bare literal
  // would stop at the zero byte and store just "a". The "combining" entry must come back as
  // separate code points, without normalisation, and the keys holding quotes and SQL must be
  // stored as plain text.
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"french", "l'abeille, où, garçon, œuf"},
      {"arabic", "نحلة"},
      {"cjk", "蜜蜂 はち 벌"},
      {"emoji", "🐝 👍🏽"},
      {"combining", "e\u0301te\u0301"},
      {"json", R"({"Items":[{"wordID":1,"wordNameFr":"l'abeille"}]})"},
      {"empty", ""},
      {"nul", std::string("a\0b", 3)},
      {"quote'; DROP TABLE strings; --", "it's \"quoted\""},
      {"", "empty key"},
  };
  const std::vector<std::pair<std::string, int>> ints = {
      {"min", INT_MIN}, {"max", INT_MAX}, {"zero", 0}, {"négatif", -1}, {"x' OR '1'='1", 5}};
  nlohmann::json written;
  {
    PrefStore store(path_);
    for (const auto& [key, value] : strings) store.SetString(key, value);
    for (const auto& [key, value] : ints) store.SetInt(key, value);
    ASSERT_TRUE(store.Commit());
    written = store.Dump();
  }
  PrefStore reopened(path_);
  // The defaults "missing" and 42 occur nowhere among the written values, so a lost entry can't
  // pass by accident; with a default of "" the "empty" entry could. The Dump comparison afterwards
  // also catches extra keys.
  for (const auto& [key, value] : strings) EXPECT_EQ(reopened.GetString(key, "missing"), value) << key;
  for (const auto& [key, value] : ints) EXPECT_EQ(reopened.GetInt(key, 42), value) << key;
  EXPECT_EQ(reopened.Dump(), written);
}

TEST_F(PrefStoreFileTest, OneCommitAppliesSetsOverwritesAndDeletes) {
  {
    PrefStore store(path_);
    store.SetInt("keep", 1);
    store.SetInt("change", 1);
    store.SetString("drop", "x");
    store.SetInt("drop", 9);
    ASSERT_TRUE(store.Commit());
    // The second batch mixes an overwrite, a delete that hits both spaces, and a key set and
    // deleted before the commit. "temporary" must leave no row behind, so the order of changes to
    // one key within a batch matters.
    store.SetInt("change", 2);
    store.DeleteKey("drop");
    store.SetString("new", "n");
    store.SetInt("temporary", 3);
    store.DeleteKey("temporary");
    ASSERT_TRUE(store.Commit());
    EXPECT_FALSE(store.HasPendingChanges());
  }
  PrefStore reopened(path_);
  EXPECT_EQ(reopened.Dump(), nlohmann::json::parse(
                                 R"({"ints":{"change":2,"keep":1},"strings":{"new":"n"}})"));
}

TEST_F(PrefStoreFileTest, DeleteAllErasesEverythingWrittenBeforeIt) {
  {
    PrefStore store(path_);
    store.SetInt("points", 300);
    store.SetString("words", "{\"Items\":[]}");
    ASSERT_TRUE(store.Commit());
    // This change is still queued when DeleteAll runs and must vanish with the committed rows,
    // while appVersion, set after the wipe, must survive the same commit. Replaying the queue in
    // another order would break one of the two.
    store.SetInt("queuedBeforeWipe", 1);
    store.DeleteAll();
    store.SetString("appVersion", "iap3");
    EXPECT_EQ(store.Dump(), nlohmann::json::parse(R"({"ints":{},"strings":{"appVersion":"iap3"}})"));
    ASSERT_TRUE(store.Commit());
  }
  PrefStore reopened(path_);
  EXPECT_EQ(reopened.Dump(), nlohmann::json::parse(R"({"ints":{},"strings":{"appVersion":"iap3"}})"));
}

TEST_F(PrefStoreFileTest, UncommittedChangesAreNotOnDisk) {
  PrefStore store(path_);
  store.SetInt("points", 10);
  store.SetString("rateRemind", "maybe");
  ASSERT_TRUE(store.Commit());
  const nlohmann::json committed = store.Dump();

  store.SetInt("points", 20);
  store.SetInt("totalCoins", 5);
  store.DeleteKey("rateRemind");
  EXPECT_TRUE(store.HasPendingChanges());
  // The temporary store is a second connection that sees only what was committed, and it closes at
  // the end of the statement, before the first store goes on.
  EXPECT_EQ(PrefStore(path_).Dump(), committed);

  store.DeleteAll();
  EXPECT_EQ(PrefStore(path_).Dump(), committed);
}

// Three changes without effect follow the commit: the same int, the same string and the deletion
// of an absent key. None may mark the store as pending, or a commit would write for nothing.
TEST_F(PrefStoreFileTest, RewritingAnUnchangedValueQueuesNothing) {
  PrefStore store(path_);
  store.SetInt("points", 10);
  store.SetString("words", "w");
  ASSERT_TRUE(store.Commit());
  store.SetInt("points", 10);
  store.SetString("words", "w");
  store.DeleteKey("neverWritten");
  EXPECT_FALSE(store.HasPendingChanges());
}

TEST_F(PrefStoreFileTest, CreatesMissingParentFolders) {
  const std::string nested = (folder_ / "a" / "b" / "prefs.sqlite").string();
  {
    PrefStore store(nested);
    ASSERT_TRUE(store.IsPersistent());
    store.SetInt("points", 1);
    ASSERT_TRUE(store.Commit());
  }
  EXPECT_EQ(PrefStore(nested).GetInt("points"), 1);
}

// A first start makes the file whole before it is used: every table, write-ahead
// logging, and no draft left beside it, nor one left by a first start cut short.
TEST_F(PrefStoreFileTest, NewFileIsCompleteInWriteAheadModeWithNoDraftLeft) {
  // These two stand for a draft and its log from an interrupted first start. Opening the store
  // must remove both, although their suffix is not one it has just made.
  std::ofstream(folder_ / "prefs.sqlite.new-Ab12Cd") << "half made";
  std::ofstream(folder_ / "prefs.sqlite.new-Ab12Cd-wal") << "half made";
  {
    PrefStore store(path_);
    ASSERT_TRUE(store.IsPersistent());
    store.AppendAnswer({.wordID = 3, .mode = "quiz", .right = true, .tolerant = false, .time = 1700000000});
    ASSERT_TRUE(store.Commit());
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
  // The block above has closed the store by now. SQLite deletes the -wal and -shm files when the
  // last connection closes normally, so the database must be the one name left.
  EXPECT_EQ(names, std::vector<std::string>{"prefs.sqlite"});

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::vector<std::string> rows;
  // Both statements feed the same callback, one call per row. The journal mode comes first and the
  // table names follow in sorted order, which is why "wal" heads the expected list.
  sqlite3_exec(
      db, "PRAGMA journal_mode; SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
      [](void* out, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
        return 0;
      },
      &rows, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(rows, (std::vector<std::string>{"wal", "answers", "ints", "strings", "summary_mark", "word_summaries"}));
  EXPECT_EQ(PrefStore(path_).Answers().size(), 1u);
}

// A regular file stands where a parent folder is needed, so opening fails even for root, whom
// permissions would not stop. Values must still work in memory, and the failed open and both
// failed commits together log a single line.
TEST_F(PrefStoreFileTest, UnopenablePathLogsOneLineAndWorksInMemory) {
  std::ofstream(folder_ / "notAFolder") << "x";
  const std::string path = (folder_ / "notAFolder" / "prefs.sqlite").string();
  LogCapture log;
  PrefStore store(path);
  EXPECT_FALSE(store.IsPersistent());
  store.SetInt("points", 5);
  store.SetString("words", "w");
  EXPECT_FALSE(store.Commit());
  EXPECT_FALSE(store.Commit());
  EXPECT_TRUE(store.HasPendingChanges());
  EXPECT_EQ(store.GetInt("points"), 5);
  EXPECT_EQ(store.GetString("words"), "w");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find(path), std::string::npos) << log.lines()[0];
}

// The files of the folder whose names start with `prefix`.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  // Directory iteration has no defined order, so the result is sorted to be the same on each run.
  std::sort(found.begin(), found.end());
  return found;
}

// Reads bytes unchanged: binary mode avoids translation, and istreambuf_iterator does not skip
// white space. A file that can't be opened gives an empty string.
std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(PrefStoreFileTest, FileThatIsNotADatabaseIsSetAsideUnchangedAndANewStoreSaves) {
  const std::string garbage = "this is not a database, but nobody may destroy it\n";
  std::ofstream(path_) << garbage;
  LogCapture log;
  {
    PrefStore store(path_);
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.SaveProblem(), "");
    // Taking the notice also clears it, so the text is kept in a variable for both the check and
    // its failure message; the second call must give an empty string.
    const std::string notice = store.TakeRecoveryNotice();
    EXPECT_NE(notice.find("damaged"), std::string::npos) << notice;
    EXPECT_EQ(store.TakeRecoveryNotice(), "") << "the player is told once";
    store.SetInt("points", 1);
    EXPECT_TRUE(store.Commit());
  }
  const auto aside = FilesStartingWith(folder_, "prefs.sqlite.damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadWhole(aside[0]), garbage);
  EXPECT_EQ(PrefStore(path_).GetInt("points"), 1);
  ASSERT_FALSE(log.lines().empty());
  EXPECT_NE(log.lines()[0].find(aside[0].string()), std::string::npos) << log.lines()[0];
}

// Overwrites the first page of the named b-tree (table or index) with noise.
void DamagePage(const std::string& path, const std::string& btree) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // Folds the log into the main file and leaves write-ahead mode. Otherwise a copy of the page in
  // the log could hide the noise written to the main file below.
  sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  sqlite3_stmt* find = nullptr;
  sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?1", -1, &find, nullptr);
  sqlite3_bind_text(find, 1, btree.c_str(), -1, SQLITE_TRANSIENT);
  const int page = sqlite3_step(find) == SQLITE_ROW ? sqlite3_column_int(find, 0) : 0;
  sqlite3_finalize(find);
  sqlite3_close(db);
  // Zero means the name was not found, and page 1 holds the schema table itself; both are refused
  // before the offset is computed from the number.
  ASSERT_GT(page, 1) << btree;
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  // SQLite numbers pages from 1, so with 4096-byte pages, page 3 starts at 8192 and the noise at
  // 8200. The first 8 bytes, which include the page type, stay as they were, and the next 512 are
  // overwritten.
  file.seekp(static_cast<std::streamoff>(page - 1) * 4096 + 8);
  for (int i = 0; i < 512; ++i) file.put(static_cast<char>(0xA5 ^ i));
}

TEST_F(PrefStoreFileTest, DamagedDatabaseIsSetAsideAndItsReadableValuesRecovered) {
  {
    PrefStore store(path_);
    for (int i = 0; i < 300; ++i) store.SetString("word" + std::to_string(i), std::string(40, 'a' + i % 26));
    store.SetInt("points", 520);
    store.SetInt("totalCoins", 75);
    ASSERT_TRUE(store.Commit());
  }
  const nlohmann::json before = PrefStore(path_).Dump();
  // Only the automatic index on the string keys is hit, so the table rows stay readable and all
  // 300 strings and 2 ints come back: the 302 in the notice.
  DamagePage(path_, "sqlite_autoindex_strings_1");
  LogCapture log;
  PrefStore store(path_);
  EXPECT_TRUE(store.IsPersistent());
  EXPECT_EQ(store.Dump(), before) << "every row of the tables was still readable";
  EXPECT_NE(store.TakeRecoveryNotice().find("302 stored values were recovered"), std::string::npos);
  ASSERT_EQ(FilesStartingWith(folder_, "prefs.sqlite.damaged-").size(), 1u);
  store.SetInt("points", 527);
  EXPECT_TRUE(store.Commit());
  EXPECT_EQ(PrefStore(path_).GetInt("points"), 527);
}

TEST_F(PrefStoreFileTest, AfterAStopThatLeftItsLogTheWholeFileIsChecked) {
  {
    PrefStore store(path_);
    for (int i = 0; i < 2000; ++i) store.AppendAnswer({.wordID = 1 + i % 50, .mode = "quiz", .right = true, .time = i});
    store.SetInt("points", 520);
    ASSERT_TRUE(store.Commit());
  }
  // The damage lies in the answers table, away from the ints, so points can still be recovered as
  // 520. DamagePage also removes the log, so the empty one must be created after it.
  DamagePage(path_, "answers");
  std::ofstream(path_ + "-wal");  // what a game killed after its last commit leaves
  LogCapture log;
  PrefStore store(path_);
  EXPECT_NE(store.TakeRecoveryNotice().find("damaged"), std::string::npos);
  EXPECT_EQ(FilesStartingWith(folder_, "prefs.sqlite.damaged-").size(), 2u) << "the file and its log";
  EXPECT_EQ(store.GetInt("points"), 520);
}

// Makes a file unwritable for as long as it lives: the immutable flag when running
// as root (who ignores permissions), read-only permissions otherwise.
class ReadOnlyFile {
 public:
  // The file must exist already. ok_ records whether the change really took hold, since some file
  // systems lack the flag or ignore permissions; callers must check it and skip the test when it
  // is false.
  explicit ReadOnlyFile(const std::string& path) : path_(path) {
    if (geteuid() == 0) {
      ok_ = SetImmutable(true);
    } else {
      fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      ok_ = access(path_.c_str(), W_OK) != 0;
    }
  }
  // Must undo the change before TearDown, because an immutable file can't be deleted, even by
  // root.
  ~ReadOnlyFile() {
    if (geteuid() == 0)
      SetImmutable(false);
    else
      fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  }
  bool ok() const { return ok_; }

 private:
  // Reads the flags, changes one bit and writes them back, so other flags survive. The descriptor
  // is opened read-only because an immutable file can't be opened for writing, which would make
  // clearing the flag impossible. A failed read skips the write.
  bool SetImmutable(bool on) const {
    const int fd = open(path_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
  }

  std::string path_;
  bool ok_ = false;
};

TEST_F(PrefStoreFileTest, ReadOnlyFileLoadsLogsOneLineAndKeepsChangesInMemory) {
  {
    PrefStore store(path_);
    store.SetInt("points", 300);
    store.SetString("appVersion", "iap3");
    ASSERT_TRUE(store.Commit());
  }
  const nlohmann::json committed = PrefStore(path_).Dump();
  {
    ReadOnlyFile readOnly(path_);
    if (!readOnly.ok()) GTEST_SKIP() << "cannot make a file read-only here";
    // Starts before the store opens, so the single expected line covers the open and both failed
    // commits. The store is declared after readOnly and thus destroyed first, while the file still
    // can't be written; the change to 301 is lost with it.
    LogCapture log;
    PrefStore store(path_);
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_EQ(store.Dump(), committed);
    store.SetInt("points", 301);
    EXPECT_FALSE(store.Commit());
    EXPECT_FALSE(store.Commit());
    EXPECT_TRUE(store.HasPendingChanges());
    EXPECT_EQ(store.GetInt("points"), 301);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(path_), std::string::npos) << log.lines()[0];
  }
  EXPECT_EQ(PrefStore(path_).Dump(), committed);
}

// Another connection that holds the write lock until released.
class WriteLock {
 public:
  explicit WriteLock(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
    // write and block nobody.
    locked_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~WriteLock() {
    Release();
    sqlite3_close(db_);
  }
  bool locked() const { return locked_; }
  // Can run early and again from the destructor; locked_ keeps the second call from rolling back a
  // transaction that no longer exists.
  void Release() {
    if (locked_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    locked_ = false;
  }

 private:
  sqlite3* db_ = nullptr;
  bool locked_ = false;
};

TEST_F(PrefStoreFileTest, FailedCommitKeepsChangesQueuedAndRetries) {
  LogCapture log;
  PrefStore store(path_);
  store.SetInt("points", 1);
  ASSERT_TRUE(store.Commit());
  store.SetInt("points", 2);
  store.SetString("words", "w");
  {
    WriteLock lock(path_);
    ASSERT_TRUE(lock.locked());
    EXPECT_FALSE(store.Commit());
    EXPECT_FALSE(store.Commit());
    EXPECT_TRUE(store.HasPendingChanges());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(path_), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("locked"), std::string::npos) << log.lines()[0];
  }
  // The same queued changes go through once the lock is gone. This success also ends the run of
  // failures, so the next failed commit logs again and brings the count to 2.
  EXPECT_TRUE(store.Commit());
  EXPECT_FALSE(store.HasPendingChanges());
  EXPECT_EQ(PrefStore(path_).Dump(), store.Dump());

  store.SetInt("points", 3);
  WriteLock lockAgain(path_);
  EXPECT_FALSE(store.Commit());
  EXPECT_EQ(log.lines().size(), 2u) << "a new run of failures is reported again";
}

// Where commits become durable later (the page), a failure to make them so is the
// banner's sentence until they are again; only commits that wrote are counted.
TEST_F(PrefStoreFileTest, ADurabilityProblemIsSaidLikeAFullDiskAndWritesAreCounted) {
  PrefStore store(path_);
  EXPECT_EQ(store.WriteCount(), 0);
  EXPECT_TRUE(store.Commit());
  EXPECT_EQ(store.WriteCount(), 0) << "nothing to write";
  store.SetInt("points", 1);
  EXPECT_TRUE(store.Commit());
  EXPECT_EQ(store.WriteCount(), 1);
  store.SetDurabilityProblem("the browser's storage is full");
  EXPECT_EQ(store.SaveProblem(), "Progress cannot be saved: the browser's storage is full.");
  store.SetDurabilityProblem("");
  EXPECT_EQ(store.SaveProblem(), "");
  EXPECT_EQ(PrefStore().SaveProblem(), "") << "a store kept in memory has nothing to say";
}

TEST_F(PrefStoreFileTest, ReadOnlyFileIsWrittenOnceItCanBeAgain) {
  {
    PrefStore store(path_);
    store.SetInt("points", 300);
    ASSERT_TRUE(store.Commit());
  }
  PrefStore store(path_);
  {
    ReadOnlyFile readOnly(path_);
    if (!readOnly.ok()) GTEST_SKIP() << "cannot make a file read-only here";
    LogCapture log;
    // The store is rebuilt in place so that it opens while the file is read-only, yet outlives the
    // block that makes it so. Nothing may leave the scope between these two lines, or the
    // destructor would run twice. The reopen interval belongs to the new object and so is set
    // after it.
    store.~PrefStore();
    new (&store) PrefStore(path_);
    store.SetReopenInterval(0);
    EXPECT_EQ(store.GetInt("points"), 300);
    EXPECT_EQ(store.SaveProblem(), "Progress cannot be saved: the data folder cannot be written.");
    store.SetInt("points", 307);
    EXPECT_FALSE(store.Commit());
  }
  EXPECT_TRUE(store.Commit()) << "writing is retried once the file can be written";
  EXPECT_EQ(store.SaveProblem(), "");
  EXPECT_EQ(PrefStore(path_).GetInt("points"), 307);
}

// Another program that has the file to itself, with changes still in its log.
class ExclusiveHolder {
 public:
  // Exclusive mode keeps the lock after the UPDATE has ended, until the connection closes. The new
  // value 301 is then still in the log. The row "points" must exist beforehand: an UPDATE that
  // matches no row also returns SQLITE_OK.
  explicit ExclusiveHolder(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    held_ = sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; UPDATE ints SET value = 301 WHERE key = 'points'",
                         nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~ExclusiveHolder() { Release(); }
  bool held() const { return held_; }
  void Release() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

TEST_F(PrefStoreFileTest, FileThatCannotBeReadIsNeverWrittenOver) {
  {
    PrefStore store(path_);
    store.SetInt("points", 300);
    ASSERT_TRUE(store.Commit());
  }
  ExclusiveHolder holder(path_);
  ASSERT_TRUE(holder.held());
  LogCapture log;
  PrefStore store(path_);
  store.SetReopenInterval(0);
  // The store could not load, so it shows the default 0 and not the real 301. Committing from that
  // state would replace progress it had not seen, hence the refusal even after the holder lets go.
  EXPECT_EQ(store.GetInt("points"), 0);
  EXPECT_EQ(store.SaveProblem(), "Progress cannot be read or saved: another program is using the progress file.");
  store.SetInt("points", 0);
  store.SetInt("totalCoins", 20);
  EXPECT_FALSE(store.Commit());
  holder.Release();
  EXPECT_FALSE(store.Commit()) << "a fresh store is never written over progress it could not read";
  const PrefStore reopened(path_);
  EXPECT_EQ(reopened.GetInt("points"), 301);
  EXPECT_FALSE(reopened.HasIntKey("totalCoins"));
}

TEST_F(PrefStoreFileTest, TextThatIsNotUtf8ReadsWithReplacementCharacters) {
  {
    PrefStore store(path_);
    ASSERT_TRUE(store.Commit());
  }
  sqlite3* db = nullptr;
  sqlite3_open(path_.c_str(), &db);
  // CAST keeps the bytes unchecked, which puts invalid text into the file. For example 66 C3 is
  // "f" followed by a lead byte with nothing after it, and reads as "f" plus U+FFFD.
  sqlite3_exec(db,
               "INSERT INTO strings VALUES('appLanguage', CAST(X'66C3' AS TEXT));"
               "INSERT INTO strings VALUES(CAST(X'6BFF' AS TEXT), 'v');"
               "INSERT INTO ints VALUES(CAST(X'80' AS TEXT), 4);",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  LogCapture log;
  PrefStore store(path_);
  store.SetString("name\xC0", "caf\xE9");
  struct Case {
    std::string key, value;
  };
  for (const Case& c : {Case{"appLanguage", "f\uFFFD"}, Case{"k\uFFFD", "v"}, Case{"name\uFFFD", "caf\uFFFD"}})
    EXPECT_EQ(store.GetString(c.key), c.value) << c.key;
  EXPECT_EQ(store.GetInt("\uFFFD"), 4);
  // nlohmann::json throws by default when it serialises invalid UTF-8, so this holds only if keys
  // and values were repaired on the way in. The five bad texts, from the file and from SetString,
  // share one log line.
  EXPECT_NO_THROW(store.Dump().dump());
  EXPECT_EQ(log.lines().size(), 1u);
}

// A 40 KB record that names its generation; every generation's bytes differ.
std::string RecordFor(int generation) {
  std::string record = "generation " + std::to_string(generation) + "\n";
  // The generator is seeded with the generation, so the parent can rebuild the record instead of
  // receiving it. '!' plus 0 to 89 gives codes 33 to 122, plain ASCII, which the replacement of
  // invalid UTF-8 leaves alone.
  std::mt19937_64 bytes(static_cast<std::uint64_t>(generation));
  while (record.size() < 40 * 1024) record.push_back(static_cast<char>('!' + bytes() % 90));
  return record;
}

// Saves a new record and its generation in every frame until killed; reports each
// committed generation on `reportFd`.
[[noreturn]] void WriteRecordsUntilKilled(const std::string& path, int reportFd) {
  PrefStore store(path);
  // Resumes from the stored generation, so numbers keep rising across kills. Record and generation
  // share a commit, and a reader must find both or neither.
  for (int generation = store.GetInt("generation") + 1;; ++generation) {
    store.SetString("record", RecordFor(generation));
    store.SetInt("generation", generation);
    // _exit ends the forked child without running the test process's exit handlers. Codes 2 and 3
    // show up in the parent's failure message and tell a failed commit from a failed report.
    if (!store.Commit()) _exit(2);
    if (write(reportFd, &generation, sizeof generation) != sizeof generation) _exit(3);
  }
}

// Reads until end of file and keeps the last whole number, or 0 if nothing was left. End of file
// comes only when all write ends are closed, so the writer must be dead and the parent's copy
// closed.
int LastReportedGeneration(int readFd) {
  std::string received;
  char buffer[4096];
  for (ssize_t n; (n = read(readFd, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
  int generation = 0;
  if (received.size() >= sizeof generation)
    std::copy_n(received.end() - sizeof generation, sizeof generation,
                reinterpret_cast<char*>(&generation));
  return generation;
}

int WaitForFirstReport(int readFd) {
  int generation = 0;
  if (read(readFd, &generation, sizeof generation) != sizeof generation) return 0;
  return generation;
}

TEST_F(PrefStoreFileTest, KilledWriterLeavesACompleteCommittedRecord) {
  constexpr int kKills = 200;
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> delayMicros(0, 3000);
  int committed = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // No store is open in the parent here, since reopened ends with each round; a SQLite
    // connection must not be carried across a fork.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      close(report[0]);
      WriteRecordsUntilKilled(path_, report[1]);
    }
    close(report[1]);
    // Every other kill lands anywhere from start-up on, the others in the write loop.
    const int firstReported = kill % 2 == 1 ? WaitForFirstReport(report[0]) : 0;
    usleep(delayMicros(random));
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped on its own with status " << status;
    // The first report was already taken out of the pipe, so it has to be counted separately. If
    // the writer reported just 41, LastReportedGeneration gives 0 and firstReported supplies the
    // 41.
    committed = std::max({committed, firstReported, LastReportedGeneration(report[0])});
    close(report[0]);

    PrefStore reopened(path_);
    const int generation = reopened.GetInt("generation");
    ASSERT_GE(generation, committed) << "a committed record was lost at kill " << kill;
    // The writer reports each commit before starting the next, so at most one can be unreported.
    // With 41 reported and a kill just after commit 42, finding 42 is right and 43 would be wrong.
    ASSERT_LE(generation, committed + 1) << "kill " << kill;
    if (generation == 0) {
      ASSERT_FALSE(reopened.HasStringKey("record"));
    } else {
      ASSERT_TRUE(reopened.GetString("record") == RecordFor(generation))
          << "torn or mismatched record at generation " << generation << ", kill " << kill;
    }
    // Raises the floor to what was found on disk, so an unreported commit seen now must not
    // disappear in a later round.
    committed = generation;
  }
}

}  // namespace
}  // namespace engine
