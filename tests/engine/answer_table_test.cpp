// Tests of the answer history kept in the preference file: rows written with the
// frame's keys, read back in order, erased with every key, written whole into a
// new file; a file made before the history existed; and the word figures kept
// beside it, read without the history and made again when it changed under them.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/PrefStore.h"
#include "engine/SqlitePrefBackend.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Runs PrefStore over a real SQLite file: one store takes the changes and commits them, and a
// second store on the same path shows what reached the file rather than what the first holds in
// memory. Several tests edit the file with plain SQL between two stores, to give it a state that
// did not come from the store. The tests of word figures pass a counting rule to Summaries and
// compare the result with Folded, which applies the same rule row by row to the answers expected.
void WriteFile(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

AnswerRow Row(int wordID, const std::string& mode, bool right, std::int64_t time) {
  return {.wordID = wordID, .mode = mode, .right = right, .tolerant = false, .time = time};
}

class AnswerTableTest : public testing::Test {
 protected:
  void SetUp() override {
    // The test's name and the process id keep tests that run at the same time from opening each
    // other's database.
    folder_ = fs::path(testing::TempDir()) /
              ("motmot-answers-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(getpid()));
    // Process ids come round again, so a folder left by a run that was cut short could otherwise
    // hand this test an old database.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    path_ = (folder_ / "prefs.sqlite").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  // What a fresh process reads from the file.
  std::vector<AnswerRow> StoredAnswers() const { return PrefStore(path_).Answers(); }

  fs::path folder_;
  std::string path_;
};

TEST_F(AnswerTableTest, AnswersAreWrittenWithTheFramesKeysAndReadBackInOrder) {
  // The word IDs 3, 1, 7 are out of order, so rows sorted by word would not match, and the last
  // row checks that the latest time allowed comes back unaltered.
  const std::vector<AnswerRow> rows = {Row(3, "quiz", true, 100), Row(1, "learn", false, 101),
                                       {.wordID = 7, .mode = "type", .right = true, .tolerant = true, .time = kLatestAnswerTime}};
  PrefStore store(path_);
  store.SetInt("points", 7);
  for (const AnswerRow& row : rows) store.AppendAnswer(row);
  EXPECT_EQ(store.Answers(), rows);
  EXPECT_TRUE(StoredAnswers().empty());  // nothing reaches the file before the commit

  ASSERT_TRUE(store.Commit());
  PrefStore reopened(path_);
  EXPECT_EQ(reopened.Answers(), rows);
  EXPECT_EQ(reopened.GetInt("points"), 7);

  reopened.AppendAnswer(Row(3, "quiz", false, 200));
  // Three rows from the file and one still waiting for its commit.
  EXPECT_EQ(reopened.Answers().size(), 4u);
  ASSERT_TRUE(reopened.Commit());
  EXPECT_EQ(StoredAnswers().back(), Row(3, "quiz", false, 200));
}

TEST_F(AnswerTableTest, ErasingEveryKeyErasesTheHistoryToo) {
  {
    PrefStore store(path_);
    store.AppendAnswer(Row(1, "quiz", true, 5));
    ASSERT_TRUE(store.Commit());
  }
  PrefStore store(path_);
  store.DeleteAll();
  // Appended after the erasure but committed with it, so the commit has to erase first and insert
  // second; the other way round this row would be lost as well.
  store.AppendAnswer(Row(2, "learn", true, 6));
  EXPECT_EQ(store.Answers(), std::vector<AnswerRow>{Row(2, "learn", true, 6)});
  ASSERT_TRUE(store.Commit());
  EXPECT_EQ(StoredAnswers(), std::vector<AnswerRow>{Row(2, "learn", true, 6)});
}

TEST_F(AnswerTableTest, AStoreInMemoryKeepsItsHistoryAcrossCommits) {
  PrefStore store;
  store.AppendAnswer(Row(4, "fall", true, 9));
  // There is no file behind this store, so the rows in memory are the only copy and a commit must
  // not drop them.
  ASSERT_TRUE(store.Commit());
  EXPECT_EQ(store.Answers(), std::vector<AnswerRow>{Row(4, "fall", true, 9)});
}

TEST_F(AnswerTableTest, AFileFromBeforeTheHistoryOpensWithAnEmptyOne) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  // Only the two key tables exist here, so the table of answers has to be made before the append
  // below can be committed.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE ints(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                         "CREATE TABLE strings(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
                         "INSERT INTO ints VALUES('points', 12);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  PrefStore store(path_);
  EXPECT_EQ(store.GetInt("points"), 12);
  EXPECT_TRUE(store.Answers().empty());
  store.AppendAnswer(Row(1, "quiz", true, 1));
  ASSERT_TRUE(store.Commit());
  EXPECT_EQ(StoredAnswers().size(), 1u);
}

TEST_F(AnswerTableTest, TimesOutsideTheYearsAnAnswerCanHaveAreHeldAtTheirEnds) {
  {
    PrefStore store(path_);
    store.AppendAnswer(Row(1, "quiz", true, 100));
    ASSERT_TRUE(store.Commit());
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  // These two rows go round AppendAnswer, so their times, the ends of the 64-bit range, can only
  // be brought within bounds when they are read.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO answers(wordID, mode, correct, tolerant, time) VALUES"
                         "(2, 'quiz', 1, 0, 9223372036854775807), (3, 'quiz', 1, 0, -9223372036854775808)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  PrefStore store(path_);
  // This time is held on the way in: the row is never committed, and -1 already reads as 0.
  store.AppendAnswer(Row(4, "quiz", true, -1));
  const std::vector<AnswerRow> expected = {Row(1, "quiz", true, 100), Row(2, "quiz", true, kLatestAnswerTime),
                                           Row(3, "quiz", true, 0), Row(4, "quiz", true, 0)};
  EXPECT_EQ(store.Answers(), expected);
}

TEST_F(AnswerTableTest, ANewFileHoldsExactlyItsContentsWithNoLogBeside) {
  // The old content is no database, so the new file has to replace it; opening it as one would
  // fail.
  WriteFile(path_, "whatever was there");
  PrefChanges contents;
  contents.ints = {{"totalCoins", 40}};
  contents.strings = {{"words", "new"}};
  for (int i = 0; i < 150; ++i)  // more than two batches of rows, and some rows alone
    contents.answers.push_back({.wordID = 1 + i % 7, .mode = i % 2 ? "quiz" : "learn", .right = i % 3 == 0,
                                .tolerant = i % 5 == 0, .time = 1000 + i});
  PrefBackend::WriteNewFile(path_, contents);

  // A write-ahead log can hold committed rows that the main file lacks, so a file moved without
  // its log would lose them.
  EXPECT_FALSE(fs::exists(path_ + "-wal"));
  PrefStore written(path_);
  EXPECT_EQ(written.Dump(), (nlohmann::json{{"ints", {{"totalCoins", 40}}}, {"strings", {{"words", "new"}}}}));
  EXPECT_EQ(written.Answers(), contents.answers);
}

// A rule that counts a word's rows and its right ones, and keeps its latest time.
void CountRows(WordSummary& word, const AnswerRow& row) {
  ++word.seen;
  word.right += row.right ? 1 : 0;
  // The time is overwritten, not compared, so the figures are right only when rows are folded from
  // the oldest to the newest.
  word.last = row.time;
}
// The number is the version of the rule; figures made under another version are not reused.
constexpr AnswerFold kCounting{1, &CountRows};

std::map<int, WordSummary> Folded(const std::vector<AnswerRow>& rows, const AnswerFold& fold = kCounting) {
  std::map<int, WordSummary> words;
  for (const AnswerRow& row : rows) {
    // The rule never sets the ID, so it is filled in here for the comparison with the store's
    // figures to hold.
    words[row.wordID].wordID = row.wordID;
    fold.apply(words[row.wordID], row);
  }
  return words;
}

// A failed ASSERT leaves only this function, and the calling test goes on with its next line.
void Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// A file whose figures were stored with three answers, then changed as `change`
// says; a new store reads the figures of `expected`.
TEST_F(AnswerTableTest, WordFiguresAreReadAsStoredAndMadeAgainWhenTheHistoryChangedUnderThem) {
  // Word 1 comes to two seen, one right, last at 12; word 2 to one seen, one right, last at 11.
  const std::vector<AnswerRow> stored = {Row(1, "quiz", true, 10), Row(2, "learn", true, 11), Row(1, "quiz", false, 12)};
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
    std::vector<AnswerRow> expected;
  };
  // In the first case only the third row is left, so a recount would give word 1 one answer and no
  // right one, and word 2 would be gone; the stored figures still say two and one.
  const std::vector<Case> cases = {
      {"the figures are read, not the history",
       [](const std::string& path) { Sql(path, "DELETE FROM answers WHERE id < 3"); }, stored},
      {"a file without figures has them made from its history",
       [](const std::string& path) { Sql(path, "DROP TABLE word_summaries; DROP TABLE summary_mark"); }, stored},
      {"answers an older release added are folded in",
       [](const std::string& path) {
         Sql(path, "INSERT INTO answers(wordID, mode, correct, tolerant, time) VALUES(3, 'fall', 1, 0, 13)");
       },
       {stored[0], stored[1], stored[2], Row(3, "fall", true, 13)}},
      {"a history an older release erased and began again is folded anew",
       [](const std::string& path) {
         // Three rows replace three, so the number of rows alone cannot tell the new history from
         // the old.
         Sql(path, "DELETE FROM answers; INSERT INTO answers(wordID, mode, correct, tolerant, time) "
                   "VALUES(5, 'type', 0, 0, 20), (5, 'type', 1, 0, 21), (6, 'quiz', 1, 0, 22)");
       },
       {Row(5, "type", false, 20), Row(5, "type", true, 21), Row(6, "quiz", true, 22)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new file, as the first one's SQL counts on the row ids starting again at
    // 1.
    fs::remove(path_);
    {
      PrefStore store(path_);
      // Asked for while the history is still empty, so the figures checked below must take in rows
      // appended after they were first read.
      store.Summaries(kCounting);
      for (const AnswerRow& row : stored) store.AppendAnswer(row);
      EXPECT_EQ(store.Summaries(kCounting), Folded(stored));
      ASSERT_TRUE(store.Commit());
    }
    c.change(path_);
    {
      PrefStore store(path_);
      EXPECT_EQ(store.Summaries(kCounting), Folded(c.expected));
      // No answer was added, yet this commit matters: it stores the figures just made, which the
      // last check of the loop reads.
      ASSERT_TRUE(store.Commit());
    }
    // Only the newest row stays, so a store that counted again would miss the earlier answers in
    // its figures.
    Sql(path_, "DELETE FROM answers WHERE id < (SELECT MAX(id) FROM answers)");
    EXPECT_EQ(PrefStore(path_).Summaries(kCounting), Folded(c.expected)) << "made once, then stored";
  }
}

TEST_F(AnswerTableTest, WordFiguresFollowTheAnswersOfTheFrameAndGoWithEveryKey) {
  PrefStore store(path_);
  store.AppendAnswer(Row(1, "quiz", true, 10));
  EXPECT_EQ(store.Summaries(kCounting), Folded({Row(1, "quiz", true, 10)})) << "answers not yet committed count";
  ASSERT_TRUE(store.Commit());
  store.AppendAnswer(Row(1, "quiz", false, 11));
  EXPECT_EQ(store.Summaries(kCounting).at(1).seen, 2);
  ASSERT_TRUE(store.Commit());

  // It adds 10 for each row whatever the answer, so the two answers give 20, a figure that
  // kCounting could not have left behind.
  constexpr AnswerFold kOtherRule{2, [](WordSummary& word, const AnswerRow&) { word.wrong += 10; }};
  EXPECT_EQ(store.Summaries(kOtherRule).at(1).wrong, 20) << "another version of the rule makes them again";
  // The figures of the other rule are not committed yet, and a store that asks with the first rule
  // still gets its count of 2.
  EXPECT_EQ(PrefStore(path_).Summaries(kCounting).at(1).seen, 2);

  store.DeleteAll();
  // The erasure shows in this store at once; the check after the commit repeats it on the file.
  EXPECT_TRUE(store.Summaries(kOtherRule).empty());
  ASSERT_TRUE(store.Commit());
  EXPECT_TRUE(PrefStore(path_).Summaries(kCounting).empty());
}

}  // namespace
}  // namespace engine
