// Tests of the answer history kept in the preference file: rows written with the
// frame's keys, read back in order, erased with every key, written whole into a
// new file; a file made before the history existed.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/PrefStore.h"
#include "engine/SqlitePrefBackend.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

AnswerRow Row(int wordID, const std::string& mode, bool right, std::int64_t time) {
  return {.wordID = wordID, .mode = mode, .right = right, .tolerant = false, .time = time};
}

class AnswerTableTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) /
              ("motmot-answers-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(getpid()));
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
  store.AppendAnswer(Row(2, "learn", true, 6));
  EXPECT_EQ(store.Answers(), std::vector<AnswerRow>{Row(2, "learn", true, 6)});
  ASSERT_TRUE(store.Commit());
  EXPECT_EQ(StoredAnswers(), std::vector<AnswerRow>{Row(2, "learn", true, 6)});
}

TEST_F(AnswerTableTest, AStoreInMemoryKeepsItsHistoryAcrossCommits) {
  PrefStore store;
  store.AppendAnswer(Row(4, "fall", true, 9));
  ASSERT_TRUE(store.Commit());
  EXPECT_EQ(store.Answers(), std::vector<AnswerRow>{Row(4, "fall", true, 9)});
}

TEST_F(AnswerTableTest, AFileFromBeforeTheHistoryOpensWithAnEmptyOne) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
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
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO answers(wordID, mode, correct, tolerant, time) VALUES"
                         "(2, 'quiz', 1, 0, 9223372036854775807), (3, 'quiz', 1, 0, -9223372036854775808)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  PrefStore store(path_);
  store.AppendAnswer(Row(4, "quiz", true, -1));
  const std::vector<AnswerRow> expected = {Row(1, "quiz", true, 100), Row(2, "quiz", true, kLatestAnswerTime),
                                           Row(3, "quiz", true, 0), Row(4, "quiz", true, 0)};
  EXPECT_EQ(store.Answers(), expected);
}

TEST_F(AnswerTableTest, ANewFileHoldsExactlyItsContentsWithNoLogBeside) {
  WriteFile(path_, "whatever was there");
  PrefChanges contents;
  contents.ints = {{"totalCoins", 40}};
  contents.strings = {{"words", "new"}};
  for (int i = 0; i < 150; ++i)  // more than two batches of rows, and some rows alone
    contents.answers.push_back({.wordID = 1 + i % 7, .mode = i % 2 ? "quiz" : "learn", .right = i % 3 == 0,
                                .tolerant = i % 5 == 0, .time = 1000 + i});
  PrefBackend::WriteNewFile(path_, contents);

  EXPECT_FALSE(fs::exists(path_ + "-wal"));
  PrefStore written(path_);
  EXPECT_EQ(written.Dump(), (nlohmann::json{{"ints", {{"totalCoins", 40}}}, {"strings", {{"words", "new"}}}}));
  EXPECT_EQ(written.Answers(), contents.answers);
}

}  // namespace
}  // namespace engine
