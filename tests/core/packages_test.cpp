// Downloadable categories: reading the index and manifests, installing a package
// from a file or HTTP source, the bad inputs that must fail with nothing installed
// and the stored progress untouched, and what start-up finds again.
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "core/Packages.h"
#include "engine/AssetPackage.h"
#include "engine/Download.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "tests/core/CoreFixture.h"
#include "tests/core/PackageFixture.h"
#include "tests/ScratchFolder.h"

namespace fs = std::filesystem;
using package_test::Entry;
using package_test::TarGz;

namespace {

// Packages, the engine, the resource root and GlobalsManager's lists are all process-wide, so each
// test resets them around itself and works in its own scratch folder. Sources such as
// root_/"source" sit beside the data folder root_/"data". A test simulates a restart by resetting
// the in-memory state while keeping that data folder and, usually, the store.
class PackagesTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The reset comes before any Configure, so a test does not begin with the packages or index of
    // the one before it.
    packages::ResetForTests();
    fs::create_directories(root_ / "res");
    previousRoot_ = engine::Resources::Root();
    // The resource root is an empty folder, so a picture or clip that loads in these tests must
    // come from a package or from the index's icons.
    engine::Resources::SetRoot(root_ / "res");
  }
  // Runs in the reverse order of SetUp. The previous resource root is put back while scratch_
  // still exists, since members are destroyed only after TearDown.
  void TearDown() override {
    packages::ResetForTests();
    engine::Engine::Get().Reset();
    engine::Resources::SetRoot(previousRoot_);
    CoreTest::TearDown();
  }

  // A package source folder with an index of the given categories (id → archive bytes).
  std::string Publish(const std::string& name, const std::map<int, std::string>& archives) {
    const fs::path folder = root_ / name;
    nlohmann::json list = nlohmann::json::array();
    // The map is walked in ascending id, so the index lists 3 before 5 even when the caller names
    // 5 first.
    for (const auto& [id, archive] : archives) {
      const std::string file = "category" + std::to_string(id) + ".tar.gz";
      package_test::WriteFile(folder / file, archive);
      package_test::WriteFile(folder / ("icon" + std::to_string(id) + ".png"), package_test::kPng);
      // The entry is made from the same bytes that were written, so size and checksum agree with
      // the file. Tests that need a lying index overwrite it afterwards.
      list.push_back(package_test::IndexEntryJson(id, archive, file));
    }
    package_test::WriteFile(folder / "index.json", nlohmann::json{{"format", 1}, {"categories", list}}.dump());
    return engine::FolderUrl(folder);
  }

  // Calling this again with the default data folder changes only the source, so packages already
  // installed under root_/"data" stay in reach.
  void Configure(const std::string& url, const std::string& data = "data") {
    packages::Configure(root_ / data, url);
    // The first number is the stall limit and the second the deadline for a whole download. They
    // are set again on each call, so a test that needs other limits must call SetTimeLimits after
    // Configure.
    packages::SetTimeLimits({1, 0});
  }

  // Runs frames until the job ends (posted work runs at the start of a frame).
  static packages::Retrieval::Status RunToEnd(const std::shared_ptr<packages::Retrieval>& job) {
    // The limit keeps a job that never ends from hanging the whole test run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      // The frame runs before the poll, so whatever the worker posted since the last round has
      // taken effect by the time the state is read.
      engine::Engine::Get().Step(1.0 / 60);
      auto status = job->Poll();
      if (status.state != packages::Retrieval::State::Running) return status;
      // A timeout is returned as Running, which matches neither Succeeded nor Failed, so the
      // caller's check fails and prints "timed out".
      if (std::chrono::steady_clock::now() > deadline) return {packages::Retrieval::State::Running, -1, "timed out"};
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Gives up silently after 10 seconds, so the caller must check the result itself. Frames have to
  // run here because a fetched index becomes current through work posted to the main loop.
  static void WaitForIndex() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!packages::CurrentIndex() && std::chrono::steady_clock::now() < deadline) {
      engine::Engine::Get().Step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // The whole store as one string. Comparing two of these shows a change to any stored value, not
  // just to the words or categories.
  static std::string StoreText() { return engine::Prefs().Dump().dump(); }

  // Looks for traces of category 2 in four places: its final folder, the staging folder, the
  // engine's loaded packages and GlobalsManager's own list. An install that stopped halfway would
  // show in at least one of them.
  bool NothingInstalled(const std::string& data = "data") const {
    std::error_code ec;
    // The staging folder may remain as long as it is empty. The exists test comes first because
    // is_empty reports an error for a missing path.
    const bool staged = fs::exists(root_ / data / "package-staging", ec) &&
                        !fs::is_empty(root_ / data / "package-staging", ec);
    return !fs::exists(root_ / data / "packages" / "category2", ec) && !staged &&
           engine::AssetPackages::Loaded().empty() && GlobalsManager::loadedAssetPackages.empty();
  }

  // Must stay declared before root_, which is initialised from its path; members are initialised
  // in declaration order.
  ScratchFolder scratch_{"motmot-packages-test"};
  fs::path root_ = scratch_.path();
  fs::path previousRoot_;
};

// Follows category 2 through its states: listed by the index with status 3, installed with status
// 4, then found on disk by a simulated new process whose source is gone.
TEST_F(PackagesTest, AFetchedCategoryIsInstalledJoinedStoredAndFoundAgainAtStart) {
  Configure(Publish("source", {{2, TarGz(package_test::GoodPackage(2))}}));
  StartUp();
  packages::RefreshIndex();
  WaitForIndex();
  // One built-in category plus the one from the index. The ASSERT guards the element [1] read by
  // the next checks.
  ASSERT_EQ(GlobalsManager::categoryList.size(), 2u);
  EXPECT_EQ(GlobalsManager::categoryList[1]->categoryID, 2);
  EXPECT_EQ(GlobalsManager::categoryList[1]->categoryStatus, 3) << "listed, not fetched";
  EXPECT_EQ(GlobalsManager::categoryList[1]->categoryName, "Things 2");
  // The listed category is already in the stored list at this point, before anything is
  // downloaded.
  EXPECT_NE(GlobalsManager::prefsCategories.Read().find("\"categoryID\":2,\"categoryName\":\"Things 2\",\"categoryStatus\":3"),
            std::string::npos);
  EXPECT_FALSE(engine::Resources::LoadSprite("words/category/2").empty()) << "the index's icon is shown before a download";

  auto status = RunToEnd(packages::Retrieval::Start(2));
  ASSERT_EQ(status.state, packages::Retrieval::State::Succeeded) << status.message;
  EXPECT_EQ(GlobalsManager::GetCategoryStatus(2), 4);
  // GoodPackage(2) carries two words, 2001 and 2002.
  EXPECT_EQ(GlobalsManager::GetCategoryWordsCount(2), 2);
  ASSERT_NE(WordWithId(2001), nullptr);
  EXPECT_EQ(WordWithId(2001)->categoryID, 2);
  EXPECT_EQ(WordWithId(2001)->wordNameFr, "la chose 2001");
  EXPECT_NE(GlobalsManager::prefsWords.Read().find("\"wordID\":2002"), std::string::npos);
  ASSERT_EQ(GlobalsManager::loadedAssetPackages.size(), 1u);
  EXPECT_EQ(GlobalsManager::loadedAssetPackages[0]->name(), "category2");
  const auto picture = engine::Resources::LoadSprite("words/images/2001");
  // The exact path shows that the resource name now leads into the installed package and not into
  // the resource root.
  EXPECT_EQ(fs::path(picture.file), root_ / "data" / "packages" / "category2" / "images" / "2001.png");
  EXPECT_FALSE(engine::Resources::LoadClip("words/soundsfr/2001").empty());
  // The staging folder is emptied by a successful install but not removed.
  EXPECT_TRUE(fs::is_empty(root_ / "data" / "package-staging"));

  // Progress on a downloaded word, then a new process whose source cannot be read.
  WordWithId(2001)->learnStatus = 1;
  GlobalsManager::SaveWordValuesJSON();
  // Taken after the progress is saved, so the comparison below covers both the joined words and
  // the changed learnStatus.
  const std::string stored = StoreText();
  // These two resets drop what is in memory. The store and the data folder are left alone, which
  // is all a new process would have.
  packages::ResetForTests();
  GlobalsManager::ResetForTests();
  Configure("file:///nowhere/at/all/");
  // Installed packages are loaded before StartUp, so that the start-up can join their words to the
  // list. Every simulated restart here keeps this order.
  packages::LoadInstalled();
  packages::RefreshIndex();
  StartUp();
  // StopAll ends the failing refresh and the frame after it runs whatever was posted, so the store
  // comparison also covers anything the refresh might have done to it.
  packages::StopAll();
  engine::Engine::Get().Step(1.0 / 60);
  EXPECT_EQ(StoreText(), stored);
  EXPECT_EQ(GlobalsManager::GetCategoryStatus(2), 4);
  EXPECT_EQ(GlobalsManager::GetLearntWordsCount(2), 1) << "progress on downloaded words is kept";
  EXPECT_EQ(GlobalsManager::GetCategoryWordsCount(2), 2) << "no word joined twice";
  EXPECT_FALSE(engine::Resources::LoadSprite("words/images/2002").empty());
  EXPECT_EQ(engine::AssetPackages::Loaded().size(), 1u);
}

// Here the store is lost but the package folder is not, so the category and its words must be
// rebuilt from disk alone.
TEST_F(PackagesTest, InstalledPackagesJoinAFreshListAndIndexCategoriesKeepIdOrder) {
  Configure(Publish("source", {{2, TarGz(package_test::GoodPackage(2))}}));
  StartUp();
  ASSERT_EQ(RunToEnd(packages::Retrieval::Start(2)).state, packages::Retrieval::State::Succeeded);
  // The store is wiped (a foreign version marker); the package on disk is still found.
  engine::Prefs().DeleteAll();
  packages::ResetForTests();
  GlobalsManager::ResetForTests();
  // The new source does not list category 2, so its entry in the list can only come from the
  // installed package.
  Configure(Publish("source2", {{5, TarGz(package_test::GoodPackage(5))}, {3, TarGz(package_test::GoodPackage(3))}}));
  packages::LoadInstalled();
  StartUp();
  std::vector<int> statuses;
  for (int id : {1, 2}) statuses.push_back(GlobalsManager::GetCategoryStatus(id));
  // Status 1 is the built-in category's and 4 that of an installed package.
  EXPECT_EQ(statuses, (std::vector<int>{1, 4}));
  EXPECT_EQ(GlobalsManager::GetCategoryWordsCount(2), 2) << "its words join the built-in list";
  // The package's 2 words on top of 100 built-in ones.
  EXPECT_EQ(GlobalsManager::GetWordsCount(), 102);
  packages::RefreshIndex();
  WaitForIndex();
  std::vector<int> ids;
  for (const auto& c : GlobalsManager::categoryList) ids.push_back(c->categoryID);
  // Category 2 keeps its place although the new index lacks it, and the index's 3 and 5 follow in
  // id order.
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 5}));
  EXPECT_EQ(GlobalsManager::GetCategoryStatus(5), 3);
}

// Covers a folder that does not exist and a local port on which no server is expected to answer.
TEST_F(PackagesTest, AnUnreadableSourceLeavesTheStoredListAsItWas) {
  for (const char* source : {"file:///nowhere/", "http://127.0.0.1:9/"}) {
    Configure(source);
    StartUp();
    // Taken after StartUp, so what start-up itself writes does not count as a change.
    const std::string stored = StoreText();
    packages::RefreshIndex();
    // Waiting for the refresh and then running one frame makes sure its outcome has been handled
    // before the checks. Without this they could pass simply because nothing had happened yet.
    packages::StopAll();
    engine::Engine::Get().Step(1.0 / 60);
    EXPECT_EQ(packages::CurrentIndex(), nullptr) << source;
    EXPECT_EQ(GlobalsManager::categoryList.size(), 1u) << source;
    EXPECT_EQ(StoreText(), stored) << source;
  }
}

// Each bad input ends in a failure that says what was wrong, installs nothing and
// leaves the store byte-identical; a second attempt from a good source succeeds.
TEST_F(PackagesTest, BadInputsFailWithNothingInstalledAndTheStoreUntouched) {
  // One server is shared by all the HTTP cases, so each of them sets its replies again just before
  // it runs.
  package_test::HttpServer server;
  const std::string good = TarGz(package_test::GoodPackage(2));
  // The extra entry goes at the end, after a complete valid package, so the refusal is due to that
  // entry alone.
  auto withEntry = [](Entry extra) {
    auto entries = package_test::GoodPackage(2);
    entries.push_back(std::move(extra));
    return TarGz(entries);
  };
  // Entry 0 of the good package is its manifest. The pictures for 2001 and 2002 stay, and Publish
  // computes size and checksum from the altered archive, so the failure comes from the manifest
  // and not from the download checks.
  auto manifestOnly = [](const std::string& manifest) {
    auto entries = package_test::GoodPackage(2);
    entries[0].data = manifest;
    return TarGz(entries);
  };
  // Publishes a truthful source and then overwrites its index. With a sizeChange of -10 the
  // download is larger than announced; with +10 it ends 10 bytes short and counts as incomplete.
  auto indexLying = [&](const std::string& name, std::int64_t sizeChange, bool badHash) {
    std::string url = Publish(name, {{2, good}});
    auto entry = package_test::IndexEntryJson(2, good, "category2.tar.gz");
    entry["size"] = static_cast<std::int64_t>(good.size()) + sizeChange;
    // The false checksum is still 64 hexadecimal digits. A malformed one would get the entry left
    // out of the index, and the checksum comparison would never be reached.
    if (badHash) entry["sha256"] = std::string(64, 'a');
    package_test::WriteFile(root_ / name / "index.json",
                            nlohmann::json{{"format", 1}, {"categories", {entry}}}.dump());
    return url;
  };
  // The caller's reply says how the sending goes wrong, and its body is filled in here. The index
  // always describes the full archive, so a shortened reply contradicts it.
  auto served = [&](std::string archive, package_test::HttpServer::Reply reply, bool archiveMissing = false) {
    server.Set("/index.json", {nlohmann::json{{"format", 1},
                                              {"categories", {package_test::IndexEntryJson(2, archive, "c2.tgz")}}}
                                   .dump()});
    reply.body = archive;
    // Earlier cases may have left an archive at this address on the shared server, so the 404 case
    // has to remove it.
    if (archiveMissing)
      server.Remove("/c2.tgz");
    else
      server.Set("/c2.tgz", reply);
    return server.Url();
  };
  // The fixed seed gives the same bytes on every run. Random bytes hardly compress, so the archive
  // holding these 400 KiB stays well above the 200 KiB limit of the full-disk case; alone they
  // serve as a file that is no archive.
  std::mt19937 random(7);
  std::string noise(400 * 1024, '\0');
  for (char& c : noise) c = static_cast<char>(random());

  // The source is a function so that its setup waits for the case's turn. Run together up front,
  // the HTTP cases would overwrite each other's replies.
  struct Case {
    const char* name;
    std::function<std::string()> source;  // sets up the source, returns its address
    const char* says;                     // part of the failure message
    int fileSizeLimit = 0;                // a full disk: writes fail past this many bytes
  };
  // Every case asks for category 2, which is why "category not listed" publishes only 3. The
  // oversized entry is given 65 << 20 = 68157440 bytes, just past the limit of 64 MiB, which is
  // 67108864.
  const std::vector<Case> cases = {
      {"index not JSON", [&] { std::string u = Publish("s1", {}); package_test::WriteFile(root_ / "s1" / "index.json", "{oops"); return u; }, "not valid JSON"},
      {"no index", [&] { return engine::FolderUrl(root_ / "empty"); }, "package list cannot be read"},
      {"category not listed", [&] { return Publish("s2", {{3, good}}); }, "not offered"},
      {"index says smaller", [&] { return indexLying("s3", -10, false); }, "larger than"},
      {"index says larger", [&] { return indexLying("s4", +10, false); }, "incomplete"},
      {"wrong checksum", [&] { return indexLying("s5", 0, true); }, "checksum"},
      {"truncated download", [&] { return served(good, {"", good.size() / 2}); }, "incomplete"},
      {"server stalls", [&] { return served(good, {"", 100, true}); }, "stalled"},
      {"404", [&] { return served(good, {}, true); }, "404"},
      {"not an archive", [&] { return Publish("s6", {{2, noise}}); }, "archive"},
      {"absolute path", [&] { return Publish("s7", {{2, withEntry({"/tmp/motmot-evil.png", "x"})}}); }, "unsafe path"},
      {"dot dot", [&] { return Publish("s8", {{2, withEntry({"images/../../evil.png", "x"})}}); }, "unsafe path"},
      {"symbolic link", [&] { return Publish("s9", {{2, withEntry({"images/9.png", "", Entry::Kind::Symlink, "/etc/passwd"})}}); }, "link"},
      {"hard link", [&] { return Publish("s10", {{2, withEntry({"images/9.png", "", Entry::Kind::Hardlink, "icon.png"})}}); }, "link"},
      {"device", [&] { return Publish("s11", {{2, withEntry({"images/null", "", Entry::Kind::CharDevice})}}); }, "neither a file nor a folder"},
      {"fifo", [&] { return Publish("s12", {{2, withEntry({"images/pipe", "", Entry::Kind::Fifo})}}); }, "neither a file nor a folder"},
      {"over 64 MiB", [&] { return Publish("s13", {{2, withEntry({"images/big.png", "", Entry::Kind::File, "", 65ull << 20})}}); }, "more than 64 MiB"},
      {"word without a French name", [&] {
         auto manifest = package_test::ManifestJson(2, {2001, 2002});
         // A name of spaces only counts as missing. The message counts words from 1 and adds the
         // id, so index 1 is reported as "word 2 (2002)".
         manifest["words"][1]["wordNameFr"] = " ";
         return Publish("s19", {{2, manifestOnly(manifest.dump())}});
       }, "Manifest word 2 (2002) has no French name."},
      {"manifest not JSON", [&] { return Publish("s15", {{2, manifestOnly("{\"format\":")}}); }, "manifest is not valid JSON"},
      {"manifest of another category", [&] { return Publish("s16", {{2, manifestOnly(package_test::ManifestJson(3, {3001}).dump())}}); }, "category 3"},
      {"word without picture", [&] { return Publish("s17", {{2, manifestOnly(package_test::ManifestJson(2, {2001, 2005}).dump())}}); }, "no picture for word 2005"},
      {"full disk", [&] { return Publish("s18", {{2, withEntry({"images/noise.png", noise})}}); }, "Could not write", 200 * 1024},
  };

  Configure("file:///nowhere/");
  StartUp();
  // Gives the store some progress to lose, so that the comparison after each case means something.
  WordWithId(3)->learnStatus = 1;
  GlobalsManager::SaveWordValuesJSON();
  // Done before any case lowers the file size limit, which would apply to the store's file as
  // well.
  engine::Prefs().Commit();
  const std::string stored = StoreText();
  const std::size_t words = GlobalsManager::wordList.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The source is written before the limit is lowered, so its own archive is complete and only
    // the retrieval meets the full disk.
    Configure(c.source());
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    if (c.fileSizeLimit) {
      // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Once it is
      // ignored, the write fails with an error that the code under test can report.
      signal(SIGXFSZ, SIG_IGN);
      // Only the soft limit is lowered. An unprivileged process could not raise the hard limit
      // again afterwards.
      rlimit limited{static_cast<rlim_t>(c.fileSizeLimit), previous.rlim_max};
      setrlimit(RLIMIT_FSIZE, &limited);
    }
    auto status = RunToEnd(packages::Retrieval::Start(2));
    // Restored before the checks, since the limit holds for every file the process writes. When
    // the case set no limit, this writes back the values just read.
    setrlimit(RLIMIT_FSIZE, &previous);
    EXPECT_EQ(status.state, packages::Retrieval::State::Failed);
    EXPECT_NE(status.message.find(c.says), std::string::npos) << status.message;
    EXPECT_TRUE(NothingInstalled());
    EXPECT_EQ(StoreText(), stored);
    // The list in memory is checked apart from the store, because words could have been joined
    // without being saved.
    EXPECT_EQ(GlobalsManager::wordList.size(), words);
    EXPECT_FALSE(fs::exists("/tmp/motmot-evil.png"));
    EXPECT_FALSE(fs::exists(root_ / "evil.png"));
  }
  // Uses the same process and data folder as all the failures above, so it also shows that none of
  // them left anything that blocks a later install.
  Configure(Publish("fixed", {{2, good}}));
  auto status = RunToEnd(packages::Retrieval::Start(2));
  EXPECT_EQ(status.state, packages::Retrieval::State::Succeeded) << status.message;
  EXPECT_EQ(GlobalsManager::GetCategoryStatus(2), 4);
}

TEST_F(PackagesTest, ACancelledRetrievalStopsAtOnceAndInstallsNothing) {
  package_test::HttpServer server;
  const std::string good = TarGz(package_test::GoodPackage(2));
  server.Set("/index.json", {nlohmann::json{{"format", 1},
                                            {"categories", {package_test::IndexEntryJson(2, good, "c2.tgz")}}}
                                 .dump()});
  // The server sends 50 bytes and then stalls, so the download is still open when the cancel
  // comes.
  server.Set("/c2.tgz", {good, 50, true});
  Configure(server.Url());
  // Far longer than the 5 seconds allowed below. If the worker missed the cancel and waited for
  // the stall limit, the time check would fail.
  packages::SetTimeLimits({30, 0});
  StartUp();
  const std::string stored = StoreText();
  auto job = packages::Retrieval::Start(2);
  // Gives the worker time to get into the download, so that the cancel meets a transfer in
  // progress.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  job->Cancel();
  // The job reports Failed right after Cancel, without a frame in between and without waiting for
  // the worker.
  EXPECT_EQ(job->Poll().state, packages::Retrieval::State::Failed);
  const auto started = std::chrono::steady_clock::now();
  // StopAll returns only when the worker has ended, so the time it takes shows how soon the cancel
  // was noticed.
  packages::StopAll();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "the worker noticed the cancel";
  // Runs whatever the worker may have posted before it stopped; a late install would show in the
  // checks below.
  engine::Engine::Get().Step(1.0 / 60);
  EXPECT_TRUE(NothingInstalled());
  EXPECT_EQ(StoreText(), stored);
}

// A package of a later version replaces the words of the earlier one: the words it
// dropped leave the list (no blank cards), the others keep their progress and take
// the new names, at once and at the next start.
TEST_F(PackagesTest, AReplacedPackageDropsTheWordsItNoLongerHas) {
  Configure(Publish("v1", {{2, TarGz(package_test::GoodPackage(2))}}));
  StartUp();
  ASSERT_EQ(RunToEnd(packages::Retrieval::Start(2)).state, packages::Retrieval::State::Succeeded);
  WordWithId(2001)->learnStatus = 1;
  GlobalsManager::SaveWordValuesJSON();

  auto entries = package_test::GoodPackage(2);
  // Against the first version, 2001 is kept with a new name, 2002 is dropped and 2003 is new.
  auto manifest = package_test::ManifestJson(2, {2001, 2003});
  manifest["words"][0]["wordNameFr"] = "la chose neuve";
  entries[0].data = manifest.dump();
  // Entry 4 is the picture of the dropped word. It is renamed because a manifest word without a
  // picture makes the whole package fail.
  entries[4].path = "images/2003.png";
  Configure(Publish("v2", {{2, TarGz(entries)}}));
  auto status = RunToEnd(packages::Retrieval::Start(2));
  ASSERT_EQ(status.state, packages::Retrieval::State::Succeeded) << status.message;
  // Collects ids and names in list order, so comparing with expected also catches a duplicate, a
  // leftover or a changed order.
  auto wordsOfCategory2 = [] {
    std::vector<std::pair<int, std::string>> words;
    for (const auto& word : GlobalsManager::wordList)
      if (word->categoryID == 2) words.emplace_back(word->wordID, word->wordNameFr);
    return words;
  };
  const std::vector<std::pair<int, std::string>> expected = {{2001, "la chose neuve"}, {2003, "la chose 2003"}};
  EXPECT_EQ(wordsOfCategory2(), expected);
  EXPECT_EQ(WordWithId(2001)->learnStatus, 1) << "progress on a kept word stays";
  // The dropped word must be gone from the stored list too, or the next start would bring it back.
  EXPECT_EQ(GlobalsManager::prefsWords.Read().find("\"wordID\":2002"), std::string::npos);

  packages::ResetForTests();
  GlobalsManager::ResetForTests();
  Configure("file:///nowhere/");
  packages::LoadInstalled();
  StartUp();
  // The same result now has to come from the store and the package on disk, as the source cannot
  // be read.
  EXPECT_EQ(wordsOfCategory2(), expected);
  EXPECT_EQ(GlobalsManager::GetLearntWordsCount(2), 1);
}

// A category of 5,000 words (ids past the first thousand) installs and reads back
// at the next start; one whose words would take the stored word list past its
// limits is refused before anything is installed.
TEST_F(PackagesTest, ACategoryOfFiveThousandWordsInstallsUnlessTheStoredListHasNoRoom) {
  std::vector<int> ids;
  // The short ids 2001 to 2999 give 999 words. The loop below fills up to 5000 with long ids, so
  // it adds 4001 of them and ends at 2004001.
  for (int i = 1; i <= 999; ++i) ids.push_back(2000 + i);
  for (int i = 1; ids.size() < packages::kMaxPackageWords; ++i) ids.push_back(2000000 + i);
  // Each word gets a picture but no recording, so the install also shows that recordings are not
  // required.
  std::vector<Entry> entries = {{"manifest.json", package_test::ManifestJson(2, ids).dump()}, {"icon.png", package_test::kPng}};
  for (int id : ids) entries.push_back({"images/" + std::to_string(id) + ".png", package_test::kPng});
  Configure(Publish("large", {{2, TarGz(entries)}}));
  StartUp();

  const std::size_t builtIn = GlobalsManager::wordList.size();
  // With 100 built-in words, these 5000 and the package's 5000, the list would reach 10100, past
  // the limit of 10000. The fillers use category 3 ids, so they cannot clash with the package's
  // words.
  for (int i = 1; i <= 5000; ++i) {
    auto filler = std::make_shared<Word>();
    filler->wordID = 3000000 + i;
    filler->categoryID = 3;
    filler->wordNameFr = "le mot";
    GlobalsManager::wordList.push_back(filler);
  }
  auto status = RunToEnd(packages::Retrieval::Start(2));
  EXPECT_EQ(status.state, packages::Retrieval::State::Failed);
  EXPECT_EQ(status.message, "The category's 5000 words do not fit in the stored word list (it would be more than 10000 items).");
  EXPECT_TRUE(NothingInstalled());
  // Cuts the fillers off the end again. The second attempt then needs only 5100 places and must
  // succeed, which shows that the refusal depended on the room left.
  GlobalsManager::wordList.resize(builtIn);

  status = RunToEnd(packages::Retrieval::Start(2));
  ASSERT_EQ(status.state, packages::Retrieval::State::Succeeded) << status.message;
  EXPECT_EQ(GlobalsManager::GetCategoryWordsCount(2), 5000);
  // The last id of the package. Its progress survives the restart only if the stored list is read
  // back to its end.
  WordWithId(2004001)->learnStatus = 1;
  GlobalsManager::SaveWordValuesJSON();
  packages::ResetForTests();
  GlobalsManager::ResetForTests();
  Configure("file:///nowhere/");
  packages::LoadInstalled();
  StartUp();
  EXPECT_EQ(GlobalsManager::GetCategoryWordsCount(2), 5000);
  EXPECT_EQ(GlobalsManager::GetLearntWordsCount(2), 1) << "the stored list read back";
  EXPECT_FALSE(engine::Resources::LoadSprite("words/images/2004001").empty());
}

// A server that trickles 2 bytes a second never trips the stall limit: quitting
// cancels the index and icon downloads as well as the archive's, and a whole
// download ends at its deadline.
TEST_F(PackagesTest, QuittingCancelsEveryDownloadAndATricklingServerMeetsTheDeadline) {
  const std::string good = TarGz(package_test::GoodPackage(2));
  const std::string index =
      nlohmann::json{{"format", 1}, {"categories", {package_test::IndexEntryJson(2, good, "c2.tgz")}}}.dump();
  // The last member is the rate of 2 bytes a second. The body is filled in separately for each
  // use.
  const package_test::HttpServer::Reply trickling{"", 10, false, 2};
  // In the second round the index arrives at once and only the icon is slow, so the cancel has to
  // reach the icon download that follows the index.
  for (const char* slow : {"/index.json", "/icon2.png"}) {
    SCOPED_TRACE(slow);
    package_test::HttpServer server;
    server.Set("/index.json", {index});
    server.Set("/icon2.png", {package_test::kPng});
    auto reply = trickling;
    // The padding makes the tiny picture last: at 2 bytes a second, 100 extra bytes take about 50
    // seconds. Comparing with a std::string compares the text and not the pointers.
    reply.body = slow == std::string("/index.json") ? index : package_test::kPng + std::string(100, 'x');
    server.Set(slow, reply);
    Configure(server.Url());
    packages::SetTimeLimits({30, 0});
    packages::RefreshIndex();
    // Leaves time for the refresh to reach the slow file before it is stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto started = std::chrono::steady_clock::now();
    packages::StopAll();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << "the download noticed the cancel";
  }

  package_test::HttpServer server;
  server.Set("/index.json", {index});
  auto reply = trickling;
  reply.body = good;
  server.Set("/c2.tgz", reply);
  Configure(server.Url());
  // Bytes keep arriving within each second, so the stall limit of 1 does not trip and only the
  // 2-second deadline can end the download.
  packages::SetTimeLimits({1, 2});
  StartUp();
  const auto started = std::chrono::steady_clock::now();
  const auto status = RunToEnd(packages::Retrieval::Start(2));
  EXPECT_EQ(status.state, packages::Retrieval::State::Failed);
  EXPECT_EQ(status.message, "The download took longer than 2 seconds.");
  // Leaves room above the 2 seconds for a slow machine, yet far less than the trickled archive
  // would need.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_TRUE(NothingInstalled());
}

// Both parsers return a value or an error text, so the ASSERT on the value comes before anything
// is read from it and prints the error when it is missing.
TEST(PackageIndexTest, ReadsAGoodIndexAndManifest) {
  auto index = packages::ParseIndex(R"({"format":1,"categories":[{"id":7,"names":{"en":"Tools","fr":"Outils"},
      "icon":"icons/7.png","size":120,"sha256":")" + std::string(64, 'f') + R"(","address":"c7.tgz"}]})");
  ASSERT_TRUE(index.value) << index.error;
  ASSERT_NE(index.value->Find(7), nullptr);
  EXPECT_EQ(index.value->Find(7)->names.at("fr"), "Outils");
  EXPECT_EQ(packages::CategoryOf(*index.value->Find(7)).categoryStatus, 3);

  // These are the four corners of the ids open to category 7: 7001 to 7999 in the short form and
  // 7000001 to 7999999 in the long one.
  auto json = package_test::ManifestJson(7, {7001, 7999, 7000001, 7999999});
  json["words"][0]["frGender"] = "f";
  auto manifest = packages::ParseManifest(json.dump());
  ASSERT_TRUE(manifest.value) << manifest.error;
  // Only words that state a gender appear in the map; the other three are absent rather than
  // stored as empty.
  EXPECT_EQ(manifest.value->frenchGenders, (std::map<int, std::string>{{7001, "f"}}));
  ASSERT_EQ(manifest.value->words.size(), 4u);
  EXPECT_EQ(manifest.value->words[3].wordID, 7999999);
  EXPECT_EQ(manifest.value->words[1].wordID, 7999);
  EXPECT_EQ(manifest.value->words[1].categoryID, 7);
  EXPECT_EQ(manifest.value->words[1].wordType, 1);
}

TEST(PackageIndexTest, RefusesIndexesAndManifestsThatDoNotHoldWhatTheySay) {
  const std::string hash(64, 'a');
  auto entry = [&](const std::string& members) {
    return R"({"format":1,"categories":[{)" + members + "}]}";
  };
  // The shared pieces are valid, so each bad entry below differs from a good one in a single
  // member and is refused for that reason.
  const std::string names = R"("names":{"en":"Tools"},"icon":"i.png")";
  const std::string rest = R"(,"sha256":")" + hash + R"(","address":"c.tgz")";
  // Faults in the outer structure refuse the whole index, unlike the faulty entries further down,
  // which cost only themselves.
  for (const std::string& bad : std::vector<std::string>{
           "", "[]", "{}", R"({"format":2,"categories":[]})", R"({"format":1,"categories":{}})"})
    EXPECT_FALSE(packages::ParseIndex(bad).value) << bad;

  // An entry that cannot be offered is left out with its sentence; the good one
  // beside it is read.
  auto withGood = [&](const std::string& members) {
    // The bad entry stands first, so reading has to go on past it to reach the good one with id 9.
    return R"({"format":1,"categories":[{)" + members + R"(},{"id":9,)" + names + R"(,"size":5)" + rest + "}]}";
  };
  for (const std::string& bad : std::vector<std::string>{
           R"("id":1,)" + names + R"(,"size":5)" + rest,          // the built-in category
           R"("id":100,)" + names + R"(,"size":5)" + rest,        // word ids would reach the picture scenes
           R"("id":"2",)" + names + R"(,"size":5)" + rest,
           R"("id":2,)" + names + R"(,"size":0)" + rest,
           R"("id":2,)" + names + R"(,"size":67108865)" + rest,   // over 64 MiB
           R"("id":2,)" + names + R"(,"size":-5)" + rest,
           R"("id":2,)" + names + R"(,"size":5.5)" + rest,
           R"("id":2,"names":{"fr":"Outils"},"icon":"i.png","size":5)" + rest,
           R"("id":2,"names":{"en":"Tools","xx":"?"},"icon":"i.png","size":5)" + rest,
           R"("id":2,"names":{"en":"Tools"},"icon":"../i.png","size":5)" + rest,
           R"("id":2,)" + names + R"(,"size":5,"sha256":"ABC","address":"c.tgz")",
           R"("id":2,)" + names + R"(,"size":5,"sha256":")" + hash + R"(","address":"/etc/passwd")",
           R"("id":2,)" + names + R"(,"size":5,"sha256":")" + hash + R"(","address":"ftp://x/c.tgz")",
           R"("id":9,"names":{"en":"Tools again"},"icon":"i.png","size":5)" + rest,   // the same id twice
       }) {
    const auto index = packages::ParseIndex(withGood(bad));
    ASSERT_TRUE(index.value) << index.error;
    // One entry stays and one is left out. For the repeated id 9 this asks only that one of the
    // two survives, not which.
    ASSERT_EQ(index.value->categories.size(), 1u) << bad;
    EXPECT_EQ(index.value->leftOut.size(), 1u) << bad;
    EXPECT_NE(index.value->Find(9), nullptr) << bad;
  }

  auto manifest = [](const std::string& word) {
    return R"({"format":1,"categoryID":2,"names":{"en":"A"},"words":[)" + word + "]}";
  };
  auto tooMany = package_test::ManifestJson(2, {});
  // One word more than the 5000 allowed. Ids 2000001 to 2005001 are all valid for category 2, so
  // only the count can be the reason for the refusal.
  for (int i = 1; i <= 5001; ++i) tooMany["words"].push_back({{"wordID", 2000000 + i}, {"wordNameFr", "le mot"}});
  // For category 2 the ids 2000 and 2000000 lie just below the two ranges, while 3001 and 3000001
  // belong to category 3. An English name does not stand in for a missing or blank French one.
  for (const std::string& bad : std::vector<std::string>{
           "{", R"({"format":1,"categoryID":2,"names":{"en":"A"}})",
           manifest(R"({"wordID":2000,"wordNameFr":"a"})"),
           manifest(R"({"wordID":3001,"wordNameFr":"a"})"),
           manifest(R"({"wordID":5,"wordNameFr":"a"})"),
           manifest(R"({"wordID":2000000,"wordNameFr":"a"})"),
           manifest(R"({"wordID":3000001,"wordNameFr":"a"})"),
           manifest(R"({"wordID":2001})"),
           manifest(R"({"wordID":2001,"wordNameEn":"a"})"),
           manifest(R"({"wordID":2001,"wordNameEn":"a","wordNameFr":" "})"),
           manifest(R"({"wordID":2001,"wordNameFr":7})"),
           manifest(R"({"wordID":2001,"wordNameFr":"a","frGender":"n"})"),
           manifest(R"({"wordID":2001,"wordNameFr":"a"},{"wordID":2001,"wordNameFr":"b"})"),
           tooMany.dump(),
       })
    EXPECT_FALSE(packages::ParseManifest(bad).value) << bad.substr(0, 200);

  // A language key is shown escaped and cut to 20 bytes, so the error stays one line
  // of valid text whatever the key holds.
  const std::pair<std::string, std::string> keys[] = {
      {R"(a\nb)", R"("a\nb")"},
      {std::string(19, 'k') + "\u00e9", "\"" + std::string(19, 'k') + "\xEF\xBF\xBD\""},
  };
  // The first key holds a JSON line break and is shown as the two characters \n. The second is 19
  // + 2 = 21 bytes, so the cut at 20 splits the é, and its remaining half is shown as the
  // replacement character U+FFFD.
  for (const auto& [key, shown] : keys) {
    const auto parsed = packages::ParseIndex(entry(R"("id":2,"names":{"en":"Tools",")" + key + R"(":"?"},"icon":"i.png","size":5)" + rest));
    ASSERT_TRUE(parsed.value) << parsed.error;
    // Entries are counted from 1 in the message, so the only entry here is number 1.
    EXPECT_EQ(parsed.value->leftOut, std::vector<std::string>{"Index entry 1: unknown language " + shown + "."}) << key;
  }
}

// The limits of an unpacking, here small: the retrieval's (kMaxArchiveBytes,
// kMaxPackageEntries) are too large for a quick test.
TEST(PackageArchiveTest, AnArchivePastItsLimitsIsRefused) {
  // The process id keeps test runs going on at the same time apart, and the removal below clears
  // what an earlier run with the same id may have left.
  const fs::path root = fs::temp_directory_path() / ("motmot-unpack-test-" + std::to_string(getpid()));
  fs::remove_all(root);
  auto entries = package_test::GoodPackage(2);
  // 3 << 19 is 1572864 bytes, or 1.5 MiB: over the 1 MiB limit tried below and far under 64 MiB.
  const std::string big(3 << 19, 'b');
  entries.push_back({"images/big.png", big});
  package_test::WriteFile(root / "archive", TarGz(entries));
  struct Case {
    engine::UnpackLimits limits;
    std::string says;
  };
  int n = 0;
  // The good package's 6 entries and the big file make 7. A limit of 6 therefore refuses the
  // archive and a limit of 7 accepts it, so the limit itself is still allowed. An empty string
  // means success.
  for (const Case& c : {Case{{64ull << 20, 6}, "The archive holds more than 6 entries."},
                        Case{{1 << 20, 7}, "The archive unpacks to more than 1 MiB."},
                        Case{{64ull << 20, 7}, ""}}) {
    // A new folder for each case, so files left by a refused unpacking cannot affect the next. The
    // accepted case is the third, which is why content3 is read below.
    const fs::path folder = root / ("content" + std::to_string(++n));
    fs::create_directories(folder);
    EXPECT_EQ(engine::UnpackArchive(root / "archive", folder, c.limits), c.says);
  }
  std::ifstream file(root / "content3" / "images" / "big.png", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), big);
  fs::remove_all(root);
}

// Files are written by several threads while the archive is read: every file
// of a package of two large folders (and one file too large to hold, streamed)
// must arrive whole, and a file that cannot be made, or a second copy late in
// the archive, must fail the unpacking.
TEST(PackageArchiveTest, ManyFilesInSeveralFoldersArriveWholeAndAnyFailureIsReported) {
  const fs::path root = fs::temp_directory_path() / ("motmot-unpack-many-" + std::to_string(getpid()));
  fs::remove_all(root);
  std::vector<Entry> entries;
  for (int i = 0; i < 600; ++i) {
    const std::string folder = i % 3 == 0 ? "images/" : "soundsfr/";
    // Every third file goes to images, so 200 land there and 400 in soundsfr. Sizes run from 1
    // byte to 1 + 599 * 7 = 4194, and size and letter vary with i, so mixed-up or cut files show
    // in the comparison.
    entries.push_back({folder + std::to_string(i) + ".bin", std::string(1 + i * 7 % 5000, static_cast<char>('a' + i % 26))});
  }
  // Five bytes over 1 MiB, so the streamed file does not end on a round block size.
  entries.push_back({"images/large.bin", std::string((1 << 20) + 5, 'L')});
  package_test::WriteFile(root / "good", TarGz(entries));
  fs::create_directories(root / "good-content");
  ASSERT_EQ(engine::UnpackArchive(root / "good", root / "good-content", {64ull << 20, 1000}), "");
  for (const Entry& e : entries) {
    std::ifstream file(root / "good-content" / e.path, std::ios::binary);
    ASSERT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), e.data) << e.path;
  }

  const struct {
    const char* what;
    Entry late;
    std::string says;
  } failures[] = {
      {"a second copy", {"soundsfr/1.bin", "again"}, "The archive holds 1.bin twice."},
      {"a name the file system refuses", {"images/" + std::string(300, 'n') + ".bin", "x"}, "Could not create "},
  };
  for (const auto& f : failures) {
    std::vector<Entry> bad = entries;
    // Placed ten entries before the end: hundreds of files come before the failure and some follow
    // it, and the error must still be the result.
    bad.insert(bad.end() - 10, f.late);
    package_test::WriteFile(root / "bad", TarGz(bad));
    const fs::path folder = root / ("bad-content-" + std::string(f.what));
    fs::create_directories(folder);
    // Only the beginning is compared, because the text after "Could not create " depends on the
    // path. The 300-letter name is longer than common file systems allow for one name.
    EXPECT_EQ(engine::UnpackArchive(root / "bad", folder, {64ull << 20, 1000}).substr(0, f.says.size()), f.says)
        << f.what;
  }
  fs::remove_all(root);
}

// The rule looks at the form of the path and not at where it leads: "a/.." and "./a" stay inside
// the folder and are refused all the same. A closing slash, as in "images/", is accepted because
// it marks a folder entry.
TEST(PackageArchiveTest, EntryPathsMustStayInsideTheFolder) {
  for (const char* good : {"manifest.json", "images/2001.png", "images/", "a/b/c"})
    EXPECT_TRUE(engine::IsSafeEntryPath(good)) << good;
  for (const char* bad : {"", "/etc/passwd", "../x", "a/../../x", "a/..", "./a", "a//b", "a\\b", "..", "/"})
    EXPECT_FALSE(engine::IsSafeEntryPath(bad)) << bad;
}

}  // namespace
