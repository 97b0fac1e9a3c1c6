// Every scene file of the game loads; a renamed object or template part that a
// controller uses fails its scene's load with one line naming the file, the
// controller and the object, also when a click leads into that scene; the index
// of scenes/README.md lists the folder.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include <gtest/gtest-spi.h>

#include "ScreenTest.h"
#include "tests/ScratchFolder.h"
#include "engine/SceneLoader.h"

namespace {

namespace fs = std::filesystem;

// The macro must be a string literal, because it is joined to "/scenes" by placing the two side by
// side.
const fs::path kScenes = MOTMOT_SOURCE_DIR "/scenes";

class SceneFilesTest : public ScreenTest {};

TEST_F(SceneFilesTest, EverySceneFileLoads) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(kScenes)) {
    // The iterator does not go into subfolders, and an entry such as the "parts" folder has no
    // .json ending and is passed over.
    if (entry.path().extension() != ".json") continue;
    ++count;
    engine::SceneLoadResult loaded = engine::LoadSceneFile(entry.path());
    EXPECT_EQ(loaded.error, "") << entry.path().filename();
  }
  // A lower bound, so that an empty folder cannot pass with nothing loaded.
  EXPECT_GE(count, 6);
}

// Renames every object called `from` in the tree.
void Rename(nlohmann::json& objects, const std::string& from, const std::string& to) {
  // Goes on after a match and down into the children, so no object of that name is left. An object
  // without a name reads as "" and stays as it is.
  for (auto& o : objects) {
    if (o.value("name", "") == from) o["name"] = to;
    if (o.contains("children")) Rename(o["children"], from, to);
  }
}

TEST_F(SceneFilesTest, ARenamedObjectFailsTheLoadNamingFileControllerAndObject) {
  const ScratchFolder scratch("motmot-renamed");
  const fs::path& dir = scratch.path();
  fs::copy(kScenes / "parts", dir / "parts", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  engine::Engine::Get().SetSceneDirectory(dir);
  struct Case {
    const char* scene;
    const char* object;
    const char* controller;
    const char* part = nullptr;  // the template the object is a part of; the scene's own objects when null
    const char* used = nullptr;  // the part's path as the controller looks it up, when not its name
  };
  for (Case c : {Case{"learn", "txtTranslate", "LearnManager"}, Case{"start", "txtPoints", "StartManager"},
                 Case{"start", "countPrizes", "StartManager"}, Case{"gameQuiz", "panelContent", "GameQuizManager"},
                 Case{"gameFall", "txtBar", ""}, Case{"result", "panelContent", "ResultManager"},
                 Case{"result", "txtTranslate", "ResultManager", "wordRowPrefab"},
                 Case{"missions", "progressBar", "MissionsManager", "prefabMission", "bar/progressBar"}}) {
    SCOPED_TRACE(std::string(c.scene) + " without " + c.object);
    std::ifstream in(kScenes / (std::string(c.scene) + ".json"));
    nlohmann::json doc = nlohmann::json::parse(in);
    Rename(doc[c.part ? "templates" : "objects"], c.object, std::string(c.object) + "Renamed");
    const fs::path file = dir / (std::string(c.scene) + ".json");
    std::ofstream(file) << doc.dump();
    log_.clear();
    const bool loaded = engine::Engine::Get().LoadSceneNow(c.scene);
    if (std::string(c.controller).empty()) {
      EXPECT_TRUE(loaded) << "an optional object may be missing";
      continue;
    }
    EXPECT_FALSE(loaded);
    ASSERT_EQ(log_.size(), 1u);
    const std::string complaint =
        c.part ? std::string(" uses part \"") + (c.used ? c.used : c.object) + "\" of \"" + c.part +
                     "\", which it does not have"
               : std::string(" uses object \"") + c.object + "\", which the scene does not have";
    EXPECT_EQ(log_[0], file.string() + ": object '(controller)': " + c.controller + complaint);
  }
}

TEST_F(SceneFilesTest, AClickIntoASceneThatDoesNotLoadFailsWithTheLoadersLine) {
  const ScratchFolder scratch("motmot-broken");
  const fs::path& dir = scratch.path();
  fs::copy(kScenes, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::ifstream in(kScenes / "missions.json");
  nlohmann::json doc = nlohmann::json::parse(in);
  Rename(doc["objects"], "txtCompleted", "txtDone");
  std::ofstream(dir / "missions.json") << doc.dump();
  engine::Engine::Get().SetSceneDirectory(dir);
  Open("start");
  EXPECT_NONFATAL_FAILURE(Run("click btnMissions"),
                          "scene \"missions\" did not load: " + (dir / "missions.json").string() +
                              ": object '(controller)': MissionsManager uses object \"txtCompleted\"");
}

// The rows of the index in scenes/README.md: each scene with the files its row names
// (a controller without its extension, a test with it).
std::map<std::string, std::vector<std::string>> IndexRows() {
  std::ifstream in(kScenes / "README.md");
  const std::regex row(R"(^\| `([A-Za-z0-9]+)` \|(.*)$)"), file(R"(`([a-z]+/[A-Za-z0-9_./]+)`)");
  std::map<std::string, std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    const std::string cells = m[2];
    std::vector<std::string>& files = rows[m[1]];
    for (std::sregex_iterator f(cells.begin(), cells.end(), file), end; f != end; ++f) files.push_back((*f)[1]);
  }
  return rows;
}

TEST_F(SceneFilesTest, TheIndexOfTheScenesReadmeListsEverySceneFileWithFilesThatExist) {
  const auto rows = IndexRows();
  std::set<std::string> listed, inFolder;
  for (const auto& [scene, files] : rows) listed.insert(scene);
  for (const auto& entry : fs::directory_iterator(kScenes))
    if (entry.path().extension() == ".json") inFolder.insert(entry.path().stem().string());
  EXPECT_EQ(listed, inFolder) << "scenes/README.md's index has one row for each scene file";
  const fs::path source = MOTMOT_SOURCE_DIR;
  for (const auto& [scene, files] : rows) {
    EXPECT_GE(files.size(), 2u) << scene << ": the row names its controller and its test";
    for (const std::string& f : files)
      EXPECT_TRUE(fs::exists(source / f) || fs::exists(source / (f + ".h")))
          << scene << ": " << f << " named in scenes/README.md's index does not exist";
  }
}

}  // namespace
