// Game set-up and the two ways to run it (see Game.h).
#include "app/Game.h"

#include <fstream>
#include <iostream>

#include "app/GalleryManager.h"
#include "core/CloudRegistry.h"
#include "core/CoreRegistry.h"
#include "games/GamesRegistry.h"
#include "learn/LearnRegistry.h"
#include "shell/ShellRegistry.h"
#include "app/ScriptDriver.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Resources.h"

void RegisterAllBehaviours() {
  RegisterCoreBehaviours();
  RegisterCloudBehaviours();
  RegisterShellControllers();
  RegisterLearnControllers();
  RegisterGamesControllers();
  RegisterGallery();
}

namespace {
void SetUpEngine(const Options& o) {
  if (o.seed) engine::Random::SetSeed(*o.seed);
  engine::Resources::SetRoot(o.resources.empty() ? std::filesystem::path(MOTMOT_DEFAULT_RESOURCES) : o.resources);
  engine::Engine::Get().SetSceneDirectory(o.scenes.empty() ? std::filesystem::path(MOTMOT_DEFAULT_SCENES) : o.scenes);
  std::error_code ec;
  std::filesystem::create_directories(o.dataDir, ec);
  engine::SetPrefs(std::make_unique<engine::PrefStore>((o.dataDir / "prefs.sqlite").string()));
  RegisterAllBehaviours();
}

int RunHeadless(const Options& o) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (!o.script.empty() && o.script != "-") {
    file.open(o.script);
    if (!file) {
      std::cerr << "motmot: cannot read the script \"" << o.script << "\"\n";
      return 2;
    }
    in = &file;
  }
  if (!engine::Engine::Get().LoadSceneNow(o.firstScene)) return 2;
  ScriptDriver driver(std::cout);
  if (o.windowSizeGiven) {
    driver.screenshotWidth = o.windowWidth;
    driver.screenshotHeight = o.windowHeight;
  }
  driver.Settle();
  if (o.exitAfterFirstFrame) {
    engine::Prefs().Commit();
    return 0;
  }
  return driver.Run(*in);
}
}  // namespace

int RunGame(const Options& options) {
  SetUpEngine(options);
  if (options.headless) return RunHeadless(options);
  std::cerr << "motmot: the window is not available in this build\n";
  return 2;
}
