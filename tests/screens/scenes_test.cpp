// Every scene file of the game loads; a renamed object or template part that a
// controller uses fails its scene's load with one line naming the file, the
// controller and the object, also when a click leads into that scene.
#include <filesystem>
#include <fstream>

#include <gtest/gtest-spi.h>

#include "ScreenTest.h"
#include "tests/ScratchFolder.h"
#include "engine/SceneLoader.h"

namespace {

namespace fs = std::filesystem;

const fs::path kScenes = MOTMOT_SOURCE_DIR "/scenes";

class SceneFilesTest : public ScreenTest {};

TEST_F(SceneFilesTest, EverySceneFileLoads) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(kScenes)) {
    if (entry.path().extension() != ".json") continue;
    ++count;
    engine::SceneLoadResult loaded = engine::LoadSceneFile(entry.path());
    EXPECT_EQ(loaded.error, "") << entry.path().filename();
  }
  EXPECT_GE(count, 6);
}

// Renames every object called `from` in the tree.
void Rename(nlohmann::json& objects, const std::string& from, const std::string& to) {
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
  const fs::path dir = fs::temp_directory_path() / ("motmot-broken-" + std::to_string(getpid()));
  fs::create_directories(dir);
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
  fs::remove_all(dir);
}

}  // namespace
