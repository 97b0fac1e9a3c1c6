// The export and import commands: a round trip into a fresh data directory, the
// backup of the replaced store, a table of damaged documents each refused with
// its line and the store left byte for byte as it was, each limit refused alike
// both ways, imported version markers brought to this release, an export from a
// read-only folder, and the refusal while a game holds the data directory.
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

#include "app/BackupCommand.h"
#include "core/GlobalsManager.h"
#include "core/ProgressDocument.h"
#include "engine/PrefStore.h"
#include "platform/desktop/DataDirLock.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A missing or empty file reads as an empty text, so a check that must tell the two apart uses
// `fs::exists` beside it.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a command opens it. An older file of that name is replaced; the folder must already
// exist.
void WriteFile(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Tolerant is fixed to false here; the one tolerant answer, in New(), is written out in full.
engine::AnswerRow Row(int wordID, const std::string& mode, bool right, std::int64_t time) {
  return {.wordID = wordID, .mode = mode, .right = right, .tolerant = false, .time = time};
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
  // Keyed by name, so two calls compare equal whatever order the directory lists its files in. The
  // lock's own name is skipped: taking a lock may leave that file without touching progress, and
  // one test puts a folder there. The listing does not go into subfolders.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename() != desktop::DataDirLock::kFileName)
      files[entry.path().filename().string()] = ReadFile(entry.path());
  return files;
}

// Fixture that gives a test its own root folder, builds stores in it, runs the two commands on
// them and reads the stores back. Stores are opened just for the length of a helper, so no
// helper's connection is still open when a command runs.
class BackupTest : public testing::Test {
 protected:
  void SetUp() override {
    // Test name and process id together keep tests running side by side out of each other's
    // folders.
    root_ = fs::path(testing::TempDir()) /
            ("motmot-backup-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
             std::to_string(getpid()));
    // Clears what an earlier process with the same id may have left, for instance after a crash
    // that skipped TearDown.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // A data directory whose store holds `snapshot`.
  fs::path DataDirWith(const std::string& name, const ProgressSnapshot& snapshot) {
    // The store is a local, so it is closed by the time the caller gets the path. Closing matters:
    // byte comparisons and imports that follow need the files at rest.
    const fs::path dir = root_ / name;
    engine::PrefStore store((dir / "prefs.sqlite").string());
    for (const auto& [key, value] : snapshot.ints) store.SetInt(key, value);
    for (const auto& [key, value] : snapshot.strings) store.SetString(key, value);
    for (const auto& row : snapshot.answers) store.AppendAnswer(row);
    // EXPECT, since ASSERT returns without a value and does not compile in a function that returns
    // a path.
    EXPECT_TRUE(store.Commit());
    return dir;
  }
  // Reads through PrefStore itself, so what is compared is what the game would load, not how the
  // file is laid out. Opening a store may touch its files, so byte comparisons of the folder are
  // made before calling this.
  static ProgressSnapshot StoreOf(const fs::path& dir) {
    engine::PrefStore store((dir / "prefs.sqlite").string());
    ProgressSnapshot snapshot;
    snapshot.ints = store.Dump()["ints"].get<std::map<std::string, int>>();
    snapshot.strings = store.Dump()["strings"].get<std::map<std::string, std::string>>();
    snapshot.answers = store.Answers();
    return snapshot;
  }

  // The options come before the file here and after it in Import, so the two helpers cover both
  // orders. The "unused" folder is a decoy: a command that ignored `--data-dir` would miss the
  // prepared store and fail the test. Output is added to out_ and err_, not replaced.
  int Export(const fs::path& dir, const fs::path& file, const ProgressLimits& limits = {}) {
    return backup::RunExportCommand({"--data-dir", dir.string(), file.string()}, root_ / "unused", out_, err_, limits);
  }
  int Import(const fs::path& dir, const fs::path& file, const ProgressLimits& limits = {}) {
    return backup::RunImportCommand({file.string(), "--data-dir", dir.string()}, root_ / "unused", out_, err_, limits);
  }
  // Needed between commands within one test, because the expected messages are compared with the
  // whole of err_.
  void ClearOutput() {
    out_.str("");
    err_.str("");
  }

 public:
  // Public because Resealed, a free function, calls New(); Old() is its counterpart. The two
  // differ so that merging would show: points rise from 14 to 91 but coins fall from 20 to 5, and
  // the answer at time 1000 has no equal in New().
  static ProgressSnapshot Old() {
    return {{{"points", 14}, {"totalCoins", 20}}, {{"appVersion", "iap3"}}, {Row(1, "learn", true, 1000)}};
  }
  // Three numbers and three texts make the 6 preferences the export message counts, beside 3
  // answers. The damaged documents below address these rows by position: in a row, index 1 is the
  // mode, 2 is right and 4 is the time, so a change to the order here changes the expected lines
  // too.
  static ProgressSnapshot New() {
    return {{{"points", 91}, {"totalCoins", 5}, {"coinsYoutube", 1}},
            {{"appVersion", "iap3"},
             {"appLanguage", "fr"},
             {"words", R"({"Items":[{"wordID":1,"wordNameFr":"l'abeille","wordNameAr":"نحلة","learnStatus":1}]})"}},
            {Row(1, "learn", true, 2000), Row(1, "quiz", false, 2100),
             {.wordID = 2, .mode = "type", .right = true, .tolerant = true, .time = 2200}}};
  }

 protected:
  // Everything a test writes lies below this folder, so TearDown needs to remove nothing else.
  fs::path root_;
  std::ostringstream out_;
  std::ostringstream err_;
};

// The target folder does not exist beforehand, so the import has to make it. Progress is compared
// twice, as the three parts of a snapshot and as the store's whole dump.
TEST_F(BackupTest, ExportThenImportIntoAFreshDirectoryGivesTheSameProgress) {
  const fs::path from = DataDirWith("from", New());
  const fs::path file = root_ / "progress.json";
  ASSERT_EQ(Export(from, file), 0) << err_.str();
  // 6 is 3 ints plus 3 strings of New().
  EXPECT_EQ(out_.str(), "motmot: exported 6 preferences and 3 answers to " + file.string() + "\n");

  const fs::path fresh = root_ / "fresh";
  ASSERT_EQ(Import(fresh, file), 0) << err_.str();
  EXPECT_EQ(StoreOf(fresh), New());
  EXPECT_EQ(engine::PrefStore((fresh / "prefs.sqlite").string()).Dump(),
            engine::PrefStore((from / "prefs.sqlite").string()).Dump());
  EXPECT_FALSE(fs::exists(fresh / backup::kBackupFileName));  // nothing was there to keep
}

// An import replaces and does not merge: the store must equal New() exactly, while the kept file
// still gives Old().
TEST_F(BackupTest, ImportOverProgressKeepsTheOldStoreBesideIt) {
  const fs::path file = root_ / "progress.json";
  WriteFile(file, ProgressDocument::Write(New()));
  const fs::path dir = DataDirWith("dir", Old());

  ASSERT_EQ(Import(dir, file), 0) << err_.str();
  EXPECT_EQ(StoreOf(dir), New());
  EXPECT_NE(out_.str().find("the previous progress is kept in " + (dir / backup::kBackupFileName).string()),
            std::string::npos);
  // StoreOf opens a file called prefs.sqlite, so the backup is copied under that name into a
  // folder of its own. That also shows the backup is complete as a single file, with no log beside
  // it.
  fs::path kept = root_ / "kept";
  fs::create_directories(kept);
  fs::copy_file(dir / backup::kBackupFileName, kept / "prefs.sqlite");
  EXPECT_EQ(StoreOf(kept), Old());
}

// A store in write-ahead mode may hold its last commit in the -wal file alone. Copying just the
// main file would lose that commit, so the backup has to take the log into account.
TEST_F(BackupTest, TheBackupOfAStoreLeftByAKilledGameHoldsItsLastCommit) {
  const fs::path dir = root_ / "crashed";
  fs::create_directories(dir);
  {
    // The files as a game killed after its last commit leaves them: the commit in the log.
    engine::PrefStore running((root_ / "running" / "prefs.sqlite").string());
    for (const auto& [key, value] : Old().ints) running.SetInt(key, value);
    running.AppendAnswer(Old().answers[0]);
    // No strings are set here, which is why the last check expects an empty map for them.
    ASSERT_TRUE(running.Commit());
    // Without a log on disk the copy below would be an ordinary closed store and the test would
    // prove nothing.
    ASSERT_TRUE(fs::exists(root_ / "running" / "prefs.sqlite-wal"));
    // Copied while `running` is still open, because SQLite folds the log into the main file and
    // deletes it when the last connection closes. The -shm file can be left out, as SQLite
    // rebuilds it from the log.
    for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal"}) fs::copy_file(root_ / "running" / name, dir / name);
  }
  const fs::path file = root_ / "progress.json";
  WriteFile(file, ProgressDocument::Write(New()));

  ASSERT_EQ(Import(dir, file), 0) << err_.str();
  EXPECT_EQ(StoreOf(dir), New());
  const fs::path kept = root_ / "kept";
  fs::create_directories(kept);
  // The backup is copied without any log, so finding the commit in it proves the commit is inside
  // the file itself.
  fs::copy_file(dir / backup::kBackupFileName, kept / "prefs.sqlite");
  EXPECT_EQ(StoreOf(kept), (ProgressSnapshot{Old().ints, {}, Old().answers}));
}

// A document of New() changed by `change`, with its checksum made right again.
std::string Resealed(const std::function<void(Json&)>& change) {
  // The new checksum rules itself out as the reason for a refusal, so the line reported must come
  // from the change. The ordered JSON type keeps the members in the order they were written.
  Json document = Json::parse(ProgressDocument::Write(BackupTest::New()));
  change(document);
  std::string text = document.dump();
  EXPECT_TRUE(ProgressDocument::Seal(text));
  return text;
}

// Every case runs against the same store, and the folder is compared after each one, so damage
// done by an early case cannot hide behind a later one.
TEST_F(BackupTest, DamagedFilesAreRefusedWithTheirLineAndChangeNothing) {
  const std::string good = ProgressDocument::Write(New());
  // The replaced text `"totalCoins":5` is 14 characters long and so is the new one: the document
  // keeps its length and stays valid JSON, and just the checksum can tell. If the writer's layout
  // changed, find would give npos and replace would throw, so the case cannot pass unnoticed on an
  // unchanged text.
  std::string otherCoins = good;
  otherCoins.replace(otherCoins.find("\"totalCoins\":5"), 14, "\"totalCoins\":9");
  // `make` writes the damaged file and `line` is the reason expected after the fixed start of the
  // message. A function rather than a text lets the last case grow its file on disk without
  // holding it in memory.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::string line;
  };
  // The lambdas that capture by reference use `good` and `otherCoins`, which live to the end of
  // the test. To add a case, change one thing and reseal, unless the damage is to the file as a
  // whole.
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
         // The document is sound here; it is the text inside the string that breaks off. The
         // stored list is therefore parsed during the import, not left for the game to find later.
         WriteFile(f, Resealed([](Json& d) { d["progress"]["strings"]["words"] = "{\"Items\":"; }));
       },
       "progress.strings.\"words\": the stored list does not read (not JSON)"},
      {"an answer of an unknown mode",
       [](const fs::path& f) { WriteFile(f, Resealed([](Json& d) { d["progress"]["history"]["rows"][1][1] = "chess"; })); },
       "progress.history.rows[1][1]: expected a known mode (learn, fall, quiz, type, find, reviewPicture, reviewWord, "
       "reviewEar)"},
      {"an answer with a text for right",
       [](const fs::path& f) { WriteFile(f, Resealed([](Json& d) { d["progress"]["history"]["rows"][2][2] = "yes"; })); },
       "progress.history.rows[2][2]: expected true or false"},
      {"an answer before 1970",
       [](const fs::path& f) { WriteFile(f, Resealed([](Json& d) { d["progress"]["history"]["rows"][0][4] = -1; })); },
       "progress.history.rows[0][4]: expected a time in whole seconds from 1970 to the year 9999"},
      {"an answer after the year 9999",
       [](const fs::path& f) {
         // This is the first second of the year 10000 in UTC; 253402300799, one less, is the last
         // second of 9999.
         WriteFile(f, Resealed([](Json& d) { d["progress"]["history"]["rows"][1][4] = 253'402'300'800LL; }));
       },
       "progress.history.rows[1][4]: expected a time in whole seconds from 1970 to the year 9999"},
      {"a negative balance",
       [](const fs::path& f) { WriteFile(f, Resealed([](Json& d) { d["progress"]["ints"]["totalCoins"] = -5; })); },
       "progress.ints.\"totalCoins\": expected 0 or more (the game never holds a negative figure)"},
      {"negative points",
       [](const fs::path& f) { WriteFile(f, Resealed([](Json& d) { d["progress"]["ints"]["points"] = -1; })); },
       "progress.ints.\"points\": expected 0 or more (the game never holds a negative figure)"},
      {"nested a million levels deep", [](const fs::path& f) { WriteFile(f, std::string(1'000'000, '[')); },
       "the file: expected an object"},
      {"a progress nested a million levels deep",
       [](const fs::path& f) {
         // Put together by hand because the brackets are left open, which a JSON value could not
         // express. The expected line names points and not an early end, so the refusal has to
         // come at the first bracket, where a number belongs.
         std::string text = R"({"format":"motmot-progress","version":1,"sha256":")" + std::string(64, '0') +
                            R"(","progress":{"ints":{"points":)" + std::string(1'000'000, '[');
         WriteFile(f, text);
       },
       "progress.ints.\"points\": expected a whole number that fits in 32 bits"},
      {"a stored list nested a million levels deep",
       [](const fs::path& f) {
         // The nesting sits inside a string, so the document itself stays shallow and its own
         // depth limit does not apply. The brackets balance, which leaves the depth of the list,
         // limited to 8, as the one thing wrong.
         WriteFile(f, Resealed([](Json& d) {
           d["progress"]["strings"]["words"] = std::string(1'000'000, '[') + std::string(1'000'000, ']');
         }));
       },
       "progress.strings.\"words\": the stored list does not read (nested deeper than 8)"},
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
      {"600 MB",
       [](const fs::path& f) {
         // The file must exist before resize_file can grow it. 600u << 20 is 629145600 bytes,
         // above the limit of 536870912, and the growth is written by no loop in the test.
         WriteFile(f, "");
         fs::resize_file(f, 600u << 20);
       },
       "the file: it holds more than 536870912 bytes, more than a progress file may"},
  };
  // Old() is stored while the damaged documents derive from New(), so even a partial import would
  // alter the files.
  const fs::path dir = DataDirWith("dir", Old());
  const std::map<std::string, std::string> before = FolderBytes(dir);
  for (const Case& c : cases) {
    // Adds the case's name to a failure message, as the checks are shared by the whole table.
    SCOPED_TRACE(c.name);
    const fs::path file = root_ / "damaged.json";
    c.make(file);
    out_.str("");
    err_.str("");
    EXPECT_EQ(Import(dir, file), 1);
    // Compared in full, so a second message or a different file name fails as well.
    EXPECT_EQ(err_.str(), "motmot: " + file.string() + " refused, nothing was changed: " + c.line + "\n");
    EXPECT_EQ(out_.str(), "");
    // The comparison covers file names too: a backup, a log or a temporary file left behind by a
    // refused import would show up as an extra entry.
    EXPECT_EQ(FolderBytes(dir), before);
  }
  // Read after the loop, since opening the store could itself change the bytes being compared
  // there.
  EXPECT_EQ(StoreOf(dir), Old());
}

// Each limit, on a store of three answers whose document is `bytes` long: just
// within it, export and import both accept; just past it, both refuse with the
// same line.
TEST_F(BackupTest, ExportAndImportAcceptExactlyTheSameFiles) {
  const fs::path from = DataDirWith("from", New());
  const fs::path file = root_ / "progress.json";
  ASSERT_EQ(Export(from, file), 0) << err_.str();
  // Measured from a real export, so the byte limit stays exactly on the edge when the format or
  // New() changes.
  const std::uint64_t bytes = fs::file_size(file);
  struct Case {
    const char* name;
    // A limit not named in a case keeps its default, so a refusal can be put down to the one that
    // was set.
    ProgressLimits within, past;
    std::string line;
  };
  // Depth 5 is reached by a single answer: document, progress, history, rows, row. With 4 allowed
  // the row is one level too many. The byte limit is inclusive in the same way: a file of exactly
  // `bytes` passes and a limit of `bytes - 1` refuses it.
  const std::vector<Case> cases = {
      {"answers", {.maxAnswers = 3}, {.maxAnswers = 2},
       "progress.history.rows: more than 2 answers, more than a progress file may hold"},
      {"bytes", {.maxBytes = bytes}, {.maxBytes = bytes - 1},
       "the file: it holds more than " + std::to_string(bytes - 1) + " bytes, more than a progress file may"},
      {"depth", {.maxDepth = 5}, {.maxDepth = 4}, "the file: it nests more than 4 levels deep, more than a progress file may"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearOutput();
    EXPECT_EQ(Export(from, root_ / "within.json", c.within), 0) << err_.str();
    // Imports the file exported without special limits, into a folder named after the case, so no
    // earlier progress plays a part.
    EXPECT_EQ(Import(root_ / ("within-" + std::string(c.name)), file, c.within), 0) << err_.str();
    ClearOutput();
    EXPECT_EQ(Export(from, root_ / "past.json", c.past), 1);
    EXPECT_EQ(err_.str(), "motmot: cannot export, the progress does not fit a progress file: " + c.line + "\n");
    // A refused export must not leave a partial file that someone could take for a good one.
    EXPECT_FALSE(fs::exists(root_ / "past.json"));
    ClearOutput();
    EXPECT_EQ(Import(root_ / ("past-" + std::string(c.name)), file, c.past), 1);
    EXPECT_EQ(err_.str(), "motmot: " + file.string() + " refused, nothing was changed: " + c.line + "\n");
    // Looks for the store and not the folder, which the command may have made before it refused.
    EXPECT_FALSE(fs::exists(root_ / ("past-" + std::string(c.name)) / "prefs.sqlite"));
  }
}

// Import refuses negative figures and times, so an export that copied such values as stored would
// write a file its own import rejects. The export corrects them instead: coins of -5 and a time of
// -20 both become 0.
TEST_F(BackupTest, ExportWritesWhatTheGameReadsSoImportTakesIt) {
  ProgressSnapshot old = New();
  old.ints["totalCoins"] = -5;  // what an older release could leave
  old.answers.push_back(Row(3, "quiz", true, -20));
  const fs::path from = DataDirWith("from", old);
  const fs::path file = root_ / "progress.json";
  ASSERT_EQ(Export(from, file), 0) << err_.str();
  ASSERT_EQ(Import(root_ / "to", file), 0) << err_.str();
  // The other values are expected unchanged, so the correction must not drop the row or touch its
  // neighbours.
  ProgressSnapshot expected = New();
  expected.ints["totalCoins"] = 0;
  expected.answers.push_back(Row(3, "quiz", true, 0));
  EXPECT_EQ(StoreOf(root_ / "to"), expected);
}

// After the import, the test does what a game start does with the marker and checks that the
// progress survives it.
TEST_F(BackupTest, AnImportUnderAnotherVersionMarkerIsKeptByTheNextStart) {
  struct Case {
    const char* name;
    std::optional<std::string> marker;
    std::string said;
  };
  // An empty marker and a missing one are different stores but are reported alike, as "(none)".
  for (const Case& c : {Case{"an older marker", "iap2", "\"iap2\""}, Case{"an empty marker", "", "(none)"},
                        Case{"no marker", std::nullopt, "(none)"}}) {
    SCOPED_TRACE(c.name);
    ProgressSnapshot imported = New();
    // Erased first so that the case without a marker really lacks the key; the next line puts one
    // back for the other two.
    imported.strings.erase("appVersion");
    if (c.marker) imported.strings["appVersion"] = *c.marker;
    const fs::path file = root_ / "progress.json";
    WriteFile(file, ProgressDocument::Write(imported));
    const fs::path dir = root_ / c.name;
    ClearOutput();
    ASSERT_EQ(Import(dir, file), 0) << err_.str();
    EXPECT_NE(out_.str().find("; its version marker " + c.said + " is now this release's"), std::string::npos)
        << out_.str();

    // The imported store becomes the one the game code reads, so ApplyVersionMarker works on it as
    // it would in a real start.
    engine::SetPrefs(std::make_unique<engine::PrefStore>((dir / "prefs.sqlite").string()));
    GlobalsManager::ApplyVersionMarker();
    EXPECT_EQ(engine::Prefs().GetInt("points"), 91);
    EXPECT_EQ(engine::Prefs().GetInt("totalCoins"), 5);
    EXPECT_EQ(engine::Prefs().GetString("words"), New().strings.at("words"));
    // Takes the store out of the global before the next case and before TearDown deletes its
    // folder. The checks above are EXPECTs, so this line is reached even when one fails.
    engine::SetPrefs(nullptr);
  }
}

// A store can be opened read-only in a folder where neither a lock nor SQLite's side files can be
// created; the export has to manage with that.
TEST_F(BackupTest, ExportReadsAReadOnlyDataFolderWithoutChangingIt) {
  const fs::path dir = DataDirWith("dir", New());
  // A lock file left from earlier could still be opened in a read-only folder; without it the
  // command meets the case where the lock cannot be created.
  fs::remove(dir / desktop::DataDirLock::kFileName);
  // Permissions do not bind root: the lock's name is taken, so it cannot be made either way.
  if (geteuid() == 0) fs::create_directory(dir / desktop::DataDirLock::kFileName);
  const std::map<std::string, std::string> before = FolderBytes(dir);
  // Read and execute let the owner list the folder and open its files, but not create or delete
  // any.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  const fs::path file = root_ / "progress.json";
  // The status is kept and asserted after the permissions are back: an ASSERT in between would
  // return early and leave a folder that TearDown could not empty.
  const int status = Export(dir, file);
  fs::permissions(dir, fs::perms::owner_all);
  ASSERT_EQ(status, 0) << err_.str();
  EXPECT_EQ(FolderBytes(dir), before);
  // Importing the result shows that the file is complete, not merely that the command returned 0.
  ASSERT_EQ(Import(root_ / "restored", file), 0) << err_.str();
  EXPECT_EQ(StoreOf(root_ / "restored"), New());
}

// The test plays the game by holding the lock itself. The inner block sets how long the game runs:
// at its end the lock is released, and the same import then succeeds with nothing else changed.
TEST_F(BackupTest, BothRefuseWhileAGameHoldsTheDataDirectory) {
  const fs::path dir = DataDirWith("dir", Old());
  const fs::path file = root_ / "progress.json";
  WriteFile(file, ProgressDocument::Write(New()));
  const std::map<std::string, std::string> before = FolderBytes(dir);
  {
    std::string error;
    // A shared lock is enough to make both commands refuse.
    std::optional<desktop::DataDirLock> game = desktop::DataDirLock::Shared(dir, error);
    ASSERT_TRUE(game) << error;
    // The refusals differ in one word, import or export, so the rest of the message is built once.
    const std::string line = "a game is running with the data directory " + dir.string() + "; quit it first\n";
    EXPECT_EQ(Import(dir, file), 1);
    EXPECT_EQ(err_.str(), "motmot: cannot import now: " + line);
    err_.str("");
    EXPECT_EQ(Export(dir, root_ / "out.json"), 1);
    EXPECT_EQ(err_.str(), "motmot: cannot export now: " + line);
    EXPECT_FALSE(fs::exists(root_ / "out.json"));
    // Checked while the lock is still held, so it covers the refused commands and not the import
    // that follows.
    EXPECT_EQ(FolderBytes(dir), before);
  }
  EXPECT_EQ(Import(dir, file), 0) << err_.str();  // the game has quit
}

// Exit codes differ by cause: 1 when the command was understood but could not be done, 2 when it
// was called wrongly.
TEST_F(BackupTest, ExportNeedsStoredProgressAndBothNeedAFile) {
  EXPECT_EQ(Export(root_ / "empty", root_ / "out.json"), 1);
  EXPECT_EQ(err_.str(), "motmot: " + (root_ / "empty").string() + " holds no progress (no prefs.sqlite)\n");
  EXPECT_FALSE(fs::exists(root_ / "out.json"));
  err_.str("");
  // Called directly, because the Import helper supplies a file argument in each call.
  EXPECT_EQ(backup::RunImportCommand({"--data-dir", "x"}, root_, out_, err_), 2);
  EXPECT_EQ(err_.str(), "usage: motmot import [--data-dir DIR] FILE\n");
}

}  // namespace
