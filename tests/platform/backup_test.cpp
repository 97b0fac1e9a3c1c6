// The export and import commands: a round trip into a fresh data directory, the
// backup of the replaced store, a table of damaged documents each refused with
// its line and the store left byte for byte as it was, and the refusal while a
// game holds the data directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/ProgressDocument.h"
#include "engine/PrefStore.h"
#include "platform/desktop/BackupCommand.h"
#include "platform/desktop/DataDirLock.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A missing or unreadable file gives an empty string, not an error. Binary mode keeps the bytes as
// they are, which the byte-for-byte comparison needs.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces what the file held. The temporary stream is closed at the end of the statement, so the
// bytes are written out before the next command opens the file.
void WriteFile(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Builds an answer that was not tolerant; the one tolerant answer in New() is spelled out there by
// hand.
engine::AnswerRow Row(int wordID, const std::string& mode, bool right, std::int64_t time) {
  return {.wordID = wordID, .mode = mode, .right = right, .tolerant = false, .time = time};
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
  // The lock file is left out, so a command that takes the lock does not count as a change to the
  // store. A map compares names as well as bytes, so an added or removed file shows up too.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename() != desktop::DataDirLock::kFileName)
      files[entry.path().filename().string()] = ReadFile(entry.path());
  return files;
}

// Gives each test its own root folder, with helpers that fill a store, run a command on it and
// read the store back. A test compares whole snapshots, so a value lost or left over in any part
// fails it. Old() and New() are public because the free function Resealed() needs New().
class BackupTest : public testing::Test {
 protected:
  void SetUp() override {
    // The test name and the process id keep tests that run side by side out of each other's
    // folders. What an earlier run left under the same name is removed before the folder is made.
    root_ = fs::path(testing::TempDir()) /
            ("motmot-backup-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
             std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // A data directory whose store holds `snapshot`.
  fs::path DataDirWith(const std::string& name, const ProgressSnapshot& snapshot) {
    const fs::path dir = root_ / name;
    // The store is a local, so it is closed before the path is returned, and no connection of the
    // test is open when a command works on the directory.
    engine::PrefStore store((dir / "prefs.sqlite").string());
    for (const auto& [key, value] : snapshot.ints) store.SetInt(key, value);
    for (const auto& [key, value] : snapshot.strings) store.SetString(key, value);
    for (const auto& row : snapshot.answers) store.AppendAnswer(row);
    EXPECT_TRUE(store.Commit());
    return dir;
  }
  static ProgressSnapshot StoreOf(const fs::path& dir) {
    // Reads through a new store object, so it sees what is on disk. Numbers and texts come out of
    // the JSON dump, answers from their own call.
    engine::PrefStore store((dir / "prefs.sqlite").string());
    ProgressSnapshot snapshot;
    snapshot.ints = store.Dump()["ints"].get<std::map<std::string, int>>();
    snapshot.strings = store.Dump()["strings"].get<std::map<std::string, std::string>>();
    snapshot.answers = store.Answers();
    return snapshot;
  }

  // The option stands before the file here and after it in Import(), so the two helpers cover both
  // orders. Output is appended to out_ and err_; a test that runs several commands has to clear
  // them in between.
  int Export(const fs::path& dir, const fs::path& file) {
    return desktop::RunExportCommand({"--data-dir", dir.string(), file.string()}, root_ / "unused", out_, err_);
  }
  int Import(const fs::path& dir, const fs::path& file) {
    return desktop::RunImportCommand({file.string(), "--data-dir", dir.string()}, root_ / "unused", out_, err_);
  }

 public:
  // Its keys all occur in New() with the same or another value, so the answer at time 1000 is what
  // would show an import that merged instead of replacing.
  static ProgressSnapshot Old() {
    return {{{"points", 14}, {"totalCoins", 20}}, {{"appVersion", "iap3"}}, {Row(1, "learn", true, 1000)}};
  }
  // Holds the values most likely to suffer on the way: a negative number, accents and Arabic text,
  // a stored list with quotes inside a string, a wrong answer and a tolerant one. The counts
  // matter too: 3 numbers and 3 texts are the 6 preferences that the export line reports.
  static ProgressSnapshot New() {
    return {{{"points", 91}, {"totalCoins", -5}, {"coinsYoutube", 1}},
            {{"appVersion", "iap3"},
             {"appLanguage", "fr"},
             {"words", R"({"Items":[{"wordID":1,"wordNameFr":"l'abeille","wordNameAr":"نحلة","learnStatus":1}]})"}},
            {Row(1, "learn", true, 2000), Row(1, "quiz", false, 2100),
             {.wordID = 2, .mode = "type", .right = true, .tolerant = true, .time = 2200}}};
  }

 protected:
  fs::path root_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(BackupTest, ExportThenImportIntoAFreshDirectoryGivesTheSameProgress) {
  const fs::path from = DataDirWith("from", New());
  const fs::path file = root_ / "progress.json";
  ASSERT_EQ(Export(from, file), 0) << err_.str();
  EXPECT_EQ(out_.str(), "motmot: exported 6 preferences and 3 answers to " + file.string() + "\n");

  // This folder is not created here, so the import has to cope with a data directory that does not
  // exist yet.
  const fs::path fresh = root_ / "fresh";
  ASSERT_EQ(Import(fresh, file), 0) << err_.str();
  EXPECT_EQ(StoreOf(fresh), New());
  // Compares the full dumps as well, which would also show a difference that the three parts of a
  // snapshot do not carry.
  EXPECT_EQ(engine::PrefStore((fresh / "prefs.sqlite").string()).Dump(),
            engine::PrefStore((from / "prefs.sqlite").string()).Dump());
  EXPECT_FALSE(fs::exists(fresh / desktop::kBackupFileName));  // nothing was there to keep
}

TEST_F(BackupTest, ImportOverProgressKeepsTheOldStoreBesideIt) {
  const fs::path file = root_ / "progress.json";
  // The document is written directly and not by the export command, so this test does not depend
  // on that command.
  WriteFile(file, ProgressDocument::Write(New()));
  const fs::path dir = DataDirWith("dir", Old());

  ASSERT_EQ(Import(dir, file), 0) << err_.str();
  EXPECT_EQ(StoreOf(dir), New());
  EXPECT_NE(out_.str().find("the previous progress is kept in " + (dir / desktop::kBackupFileName).string()),
            std::string::npos);
  fs::path kept = root_ / "kept";
  fs::create_directories(kept);
  // StoreOf() opens a file named prefs.sqlite, so the backup is copied to a folder of its own
  // under that name. Just this one file is copied: the backup must be complete without a log
  // beside it.
  fs::copy_file(dir / desktop::kBackupFileName, kept / "prefs.sqlite");
  EXPECT_EQ(StoreOf(kept), Old());
}

TEST_F(BackupTest, TheBackupOfAStoreLeftByAKilledGameHoldsItsLastCommit) {
  const fs::path dir = root_ / "crashed";
  fs::create_directories(dir);
  {
    // The files as a game killed after its last commit leaves them: the commit in the log.
    engine::PrefStore running((root_ / "running" / "prefs.sqlite").string());
    // Numbers and one answer are stored but no texts, which is why the backup is later compared
    // with an empty text map.
    for (const auto& [key, value] : Old().ints) running.SetInt(key, value);
    running.AppendAnswer(Old().answers[0]);
    ASSERT_TRUE(running.Commit());
    // Guards the setup: without a log file the copy below would not be the state this test is
    // about.
    ASSERT_TRUE(fs::exists(root_ / "running" / "prefs.sqlite-wal"));
    // Copied while the store is still open, because SQLite normally folds the log into the main
    // file and deletes it when the last connection closes. The shared-memory file is not needed,
    // as SQLite rebuilds it from the log.
    for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal"}) fs::copy_file(root_ / "running" / name, dir / name);
  }
  const fs::path file = root_ / "progress.json";
  WriteFile(file, ProgressDocument::Write(New()));

  ASSERT_EQ(Import(dir, file), 0) << err_.str();
  EXPECT_EQ(StoreOf(dir), New());
  const fs::path kept = root_ / "kept";
  fs::create_directories(kept);
  fs::copy_file(dir / desktop::kBackupFileName, kept / "prefs.sqlite");
  // The last commit was in the log alone or in part, so a backup that merely copied the main file
  // could miss it.
  EXPECT_EQ(StoreOf(kept), (ProgressSnapshot{Old().ints, {}, Old().answers}));
}

// A document of New() changed by `change`, with its checksum made right again.
std::string Resealed(const std::function<void(Json&)>& change) {
  // The ordered JSON type keeps the members in their written order, so the document differs from a
  // good one just by the change. Sealing it again matters: with a stale checksum the refusal could
  // name the checksum and not the member under test.
  Json document = Json::parse(ProgressDocument::Write(BackupTest::New()));
  change(document);
  std::string text = document.dump();
  EXPECT_TRUE(ProgressDocument::Seal(text));
  return text;
}

TEST_F(BackupTest, DamagedFilesAreRefusedWithTheirLineAndChangeNothing) {
  const std::string good = ProgressDocument::Write(New());
  std::string otherCoins = good;
  // The searched text is 15 characters long and so is its replacement, so the file keeps its
  // length and stays valid JSON. The checksum is then the one thing that does not fit.
  otherCoins.replace(otherCoins.find("\"totalCoins\":-5"), 15, "\"totalCoins\":99");
  // The damaged file is made by a function when its turn comes, so the large one is not built up
  // front. The expected line is the part after the fixed words that name the file.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::string line;
  };
  // Places in the expected lines count from 0. In an answer row, place 1 is the mode, 2 is right
  // and 4 is the time, so rows[1][1] is the mode of the second answer of New(), the quiz one.
  const std::vector<Case> cases = {
      {"truncated", [&](const fs::path& f) { WriteFile(f, good.substr(0, good.size() / 2)); },
       "the file: it ends too early (after " + std::to_string(good.size() / 2) + " bytes): it was cut short"},
      {"wrong checksum", [&](const fs::path& f) { WriteFile(f, otherCoins); },
       "sha256: the checksum does not match the progress: the file was changed or damaged"},
      {"wrong version", [](const fs::path& f) { WriteFile(f, Resealed([](Json& d) { d["version"] = 2; })); },
       "version: the file has format version 2; this game reads version 1"},
      {"a number stored as text",
       [](const fs::path& f) { WriteFile(f, Resealed([](Json& d) { d["progress"]["ints"]["points"] = "91"; })); },
       "progress.ints.\"points\": expected a whole number that fits in 32 bits"},
      {"a number too large",
       [](const fs::path& f) { WriteFile(f, Resealed([](Json& d) { d["progress"]["ints"]["points"] = 1LL << 33; })); },
       "progress.ints.\"points\": expected a whole number that fits in 32 bits"},
      {"a text stored as a number",
       [](const fs::path& f) { WriteFile(f, Resealed([](Json& d) { d["progress"]["strings"]["appLanguage"] = 3; })); },
       "progress.strings.\"appLanguage\": expected a string"},
      {"a word list that does not read",
       [](const fs::path& f) {
         // The list is cut off inside its string, so the document around it still parses; the
         // refusal has to come from reading the stored list itself.
         WriteFile(f, Resealed([](Json& d) { d["progress"]["strings"]["words"] = "{\"Items\":"; }));
       },
       "progress.strings.\"words\": the stored list does not read (not JSON)"},
      {"an answer of an unknown mode",
       [](const fs::path& f) { WriteFile(f, Resealed([](Json& d) { d["progress"]["history"]["rows"][1][1] = "chess"; })); },
       "progress.history.rows[1][1]: expected a known mode (learn, fall, quiz, type, reviewPicture, reviewWord, "
       "reviewEar)"},
      {"an answer with a text for right",
       [](const fs::path& f) { WriteFile(f, Resealed([](Json& d) { d["progress"]["history"]["rows"][2][2] = "yes"; })); },
       "progress.history.rows[2][2]: expected true or false"},
      {"an answer before 1970",
       [](const fs::path& f) { WriteFile(f, Resealed([](Json& d) { d["progress"]["history"]["rows"][0][4] = -1; })); },
       "progress.history.rows[0][4]: expected a time in whole seconds since 1970"},
      {"an answer row too short",
       [](const fs::path& f) { WriteFile(f, Resealed([](Json& d) { d["progress"]["history"]["rows"][0].erase(4); })); },
       "progress.history.rows[0]: expected an array of 5 values"},
      {"an unknown member",
       [](const fs::path& f) { WriteFile(f, Resealed([](Json& d) { d["progress"]["coins"] = 5; })); },
       "progress: unknown member \"coins\""},
      {"no history", [](const fs::path& f) { WriteFile(f, Resealed([](Json& d) { d["progress"].erase("history"); })); },
       "progress: the member \"history\" is missing"},
      {"another program's JSON", [](const fs::path& f) { WriteFile(f, R"({"format":"notes","version":1})"); },
       "format: this is not a Motmot progress file"},
      {"not JSON", [](const fs::path& f) { WriteFile(f, "motmot progress\n"); },
       "the file: it is not valid JSON at byte 1"},
      {"200 MB",
       [](const fs::path& f) {
         WriteFile(f, "");
         // Growing an empty file gives it the size without writing the content: 200 shifted left
         // by 20 is 209715200 bytes, the number in the expected line.
         fs::resize_file(f, 200u << 20);
       },
       "the file: it holds 209715200 bytes, more than a progress file may (64 MB)"},
  };
  const fs::path dir = DataDirWith("dir", Old());
  // Taken once before the loop, so a change made by one case also fails the cases after it. A
  // backup file left by a refused import would show as an extra name.
  const std::map<std::string, std::string> before = FolderBytes(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = root_ / "damaged.json";
    c.make(file);
    // Both streams collect output, and the comparisons below are for the whole text of one import.
    out_.str("");
    err_.str("");
    EXPECT_EQ(Import(dir, file), 1);
    EXPECT_EQ(err_.str(), "motmot: " + file.string() + " refused, nothing was changed: " + c.line + "\n");
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(FolderBytes(dir), before);
  }
  // Comes after the last byte comparison, since opening a SQLite store can itself touch the files.
  EXPECT_EQ(StoreOf(dir), Old());
}

TEST_F(BackupTest, BothRefuseWhileAGameHoldsTheDataDirectory) {
  const fs::path dir = DataDirWith("dir", Old());
  const fs::path file = root_ / "progress.json";
  WriteFile(file, ProgressDocument::Write(New()));
  const std::map<std::string, std::string> before = FolderBytes(dir);
  {
    std::string error;
    // Stands in for the running game with a shared lock. The lock ends with the block, and the
    // same import must then succeed.
    std::optional<desktop::DataDirLock> game = desktop::DataDirLock::Shared(dir, error);
    ASSERT_TRUE(game) << error;
    const std::string line = "a game is running with the data directory " + dir.string() + "; quit it first\n";
    EXPECT_EQ(Import(dir, file), 1);
    EXPECT_EQ(err_.str(), "motmot: cannot import now: " + line);
    err_.str("");
    EXPECT_EQ(Export(dir, root_ / "out.json"), 1);
    EXPECT_EQ(err_.str(), "motmot: cannot export now: " + line);
    // The refusal comes before the output is created, so no empty or partial export is left.
    EXPECT_FALSE(fs::exists(root_ / "out.json"));
    EXPECT_EQ(FolderBytes(dir), before);
  }
  EXPECT_EQ(Import(dir, file), 0) << err_.str();  // the game has quit
}

TEST_F(BackupTest, ExportNeedsStoredProgressAndBothNeedAFile) {
  // A command that cannot do its work ends with status 1, a wrong command line with status 2, as
  // the import without a file shows below.
  EXPECT_EQ(Export(root_ / "empty", root_ / "out.json"), 1);
  EXPECT_EQ(err_.str(), "motmot: " + (root_ / "empty").string() + " holds no progress (no prefs.sqlite)\n");
  EXPECT_FALSE(fs::exists(root_ / "out.json"));
  err_.str("");
  EXPECT_EQ(desktop::RunImportCommand({"--data-dir", "x"}, root_, out_, err_), 2);
  EXPECT_EQ(err_.str(), "usage: motmot import [--data-dir DIR] FILE\n");
}

}  // namespace
