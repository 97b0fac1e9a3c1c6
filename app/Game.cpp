// Game set-up and the ways to run it: a window, headless under the script driver,
// or in a browser page (see Game.h).
#include "app/Game.h"

#include <fstream>
#include <functional>
#include <iostream>
#include <utility>

#include "app/GameFolders.h"
#include "app/ScriptDriver.h"
#include "core/Toast.h"
#include "core/InterfaceLanguage.h"
#include "core/Packages.h"
#include "engine/Audio.h"
#include "engine/Cloud.h"
#include "engine/Display.h"
#include "engine/Download.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Messages.h"
#include "engine/PrefStore.h"
#include "engine/ProgramFolder.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "platform/sdl/OffscreenDisplay.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/sdl/Window.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <sstream>

#include "platform/web/Page.h"
#include "platform/web/PageServices.h"
#else
#include "platform/desktop/DataDirLock.h"
#include "platform/desktop/DesktopCloud.h"
#include "platform/sdl/DesktopHooks.h"
#endif
#include "platform/desktop/DesktopServices.h"

namespace {
void SetUpEngine(const Options& o) {
  if (o.seed) engine::Random::SetSeed(*o.seed);
  engine::Resources::SetRoot(o.resources);
  engine::Engine::Get().SetSceneDirectory(o.scenes);
  RegisterAllBehaviours();
  std::error_code ec;
  std::filesystem::create_directories(o.dataDir, ec);
  packages::Configure(o.dataDir, o.packages);
  packages::LoadInstalled();
  // The boot screen always goes on to the start screen: that one is built meanwhile
  // (its component types registered and the installed folders mounted by now).
  if (o.firstScene == "boot") engine::Engine::Get().PreloadScene("start");
  engine::SetPrefs(std::make_unique<engine::PrefStore>((o.dataDir / "prefs.sqlite").string()));
#ifdef __EMSCRIPTEN__
  // The page's cloud: the check answers as asked (--no-cloud), analytics stay in
  // memory and push messages come from the driver's push command.
  auto cloud = std::make_unique<engine::ScriptedCloudPlatform>();
  if (o.noCloud) cloud->results = {"unavailable-disabled"};
  engine::Cloud::Install(std::move(cloud), nullptr, nullptr);
#else
  engine::Cloud::Install(std::make_unique<desktop::DesktopCloudPlatform>(o.dataDir, !o.noCloud),
                         std::make_unique<desktop::JsonLinesAnalytics>(o.dataDir / "analytics.jsonl"),
                         std::make_unique<desktop::InboxPushMessaging>(o.dataDir));
#endif
}

// Labels are fitted to their boxes with the game's own text renderer, opened the
// first time a screen is laid out; it measures them from shaped widths, drawing no glyph.
void InstallTextMeasure() {
  engine::SetTextMeasure([](const std::string& text, int pixelSize, bool bold, int wrapWidth) {
    // Kept to the end, after the font library.
    static const engine::TextMeasure measure = platform_sdl::MeasureLabelsWith(*new platform_sdl::TextRenderer());
    return measure(text, pixelSize, bold, wrapWidth);
  });
}

// The desktop services: sharing puts the text on the clipboard and says so in the
// game; haptics rumble a connected controller.
// In the page: the browser's clipboard and vibration.
void InstallServices(const Options& o) {
  auto services = std::make_unique<desktop::DesktopServices>();
#ifdef __EMSCRIPTEN__
  services->SetOpenHook(page::OpenInNewTab);
  auto copy = page::CopyToClipboard;
  auto haptic = page::Vibrate;
#else
  auto copy = platform_sdl::SetClipboardText;
  auto haptic = [] { platform_sdl::RumbleControllers(); };
#endif
  if (!o.systemLanguage.empty()) services->SetSystemLanguage(o.systemLanguage);
  services->SetShareHook([copy](const std::string&, const std::string& text) {
    ShowToast(copy(text) ? engine::Tr("Copied! Paste it anywhere to share.")
                         : engine::Tr("Sharing needs a clipboard, and none is available."));
  });
  services->SetHapticHook(haptic);
  engine::SetPlatformServices(std::move(services));
}

// Everything before the first scene, alike for the window, the driver and the page.
void PrepareGame(const Options& o) {
  SetUpEngine(o);
  InstallServices(o);
  InstallTextMeasure();
  ApplyInterfaceLanguage();
}

// The package index is read again once the first frame is on screen, so that its
// worker and the network module it opens do not delay that frame; the lists
// build themselves again when it arrives. A run that ends at the first frame
// does not read it at all.
std::function<void(const engine::Scene*)> RefreshIndexOnce() {
  return [started = false](const engine::Scene*) mutable {
    if (std::exchange(started, true)) return;
    packages::RefreshIndex();
  };
}

int RunHeadless(const Options& o) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (!o.script.empty() && o.script != "-") {
    std::error_code ec;
    if (std::filesystem::is_directory(o.script, ec)) {
      std::cerr << "motmot: the script \"" << o.script << "\" is a folder, not a file of commands\n";
      return 2;
    }
    file.open(o.script);
    if (!file) {
      std::cerr << "motmot: cannot read the script \"" << o.script << "\"\n";
      return 2;
    }
    in = &file;
  }
  PrepareGame(o);
  engine::SetAudioDevice(std::make_unique<engine::RecordingAudioDevice>());
  engine::SetDisplay(std::make_unique<platform_sdl::OffscreenDisplay>());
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
  packages::RefreshIndex();
  return driver.Run(*in);
}

// The progress store, the services and the first scene load while the window opens.
int RunWindowed(const Options& o) {
  platform_sdl::WindowOptions window;
  window.width = o.windowWidth;
  window.height = o.windowHeight;
  window.exitAfterFirstFrame = o.exitAfterFirstFrame;
  window.firstSceneAfter = o.firstScene;
  if (!o.exitAfterFirstFrame) window.presented = RefreshIndexOnce();
  return platform_sdl::RunWindow(window, [&o] {
    PrepareGame(o);
    return engine::Engine::Get().LoadSceneNow(o.firstScene);
  });
}
// The game's own folders that the command line left out, found beside the program;
// false, with the reason on standard error, when they are nowhere.
bool FillInGameFolders(Options& o) {
  if (!o.resources.empty() && !o.scenes.empty() && !o.packages.empty()) return true;
  const std::filesystem::path program = engine::ProgramFolder();
  const std::optional<GameFolders> found = FindGameFolders(program);
  if (!found) {
    std::cerr << "motmot: the game's files are not in " << InstalledDataFolder(program)
              << " (give --resources and --scenes, or reinstall the game)\n";
    return false;
  }
  if (o.resources.empty()) o.resources = found->resources;
  if (o.scenes.empty()) o.scenes = found->scenes;
  if (o.packages.empty()) o.packages = engine::FolderUrl(found->packages);
  return true;
}
#ifdef __EMSCRIPTEN__
// The page: the same set-up, then the browser's loop; the game goes on after this returns.
int RunInPage(const Options& o) {
  page::InstallPlatform();
  platform_sdl::WindowOptions window;
  window.width = o.windowWidth;
  window.height = o.windowHeight;
  window.firstSceneAfter = o.firstScene;
  window.presented = RefreshIndexOnce();
  bool started = page::Start(window, [&o] {
    PrepareGame(o);
    return engine::Engine::Get().LoadSceneNow(o.firstScene);
  });
  return started ? 0 : 1;
}
#endif
}  // namespace

#ifdef __EMSCRIPTEN__
int RunGame(const Options& given) {
  Options options = given;
  if (!FillInGameFolders(options)) return 2;
  return RunInPage(options);
}

// One command of the script driver from the page's script (window.motmot.run): the
// answer, {"ok":bool,"lines":[...]}, reaches the script once what it stored is durable.
extern "C" EMSCRIPTEN_KEEPALIVE void motmot_run(int id, const char* line) {
  static std::ostringstream out;
  static ScriptDriver driver(out);
  out.str("");
  const bool ok = driver.RunCommand(line ? line : "");
  nlohmann::json lines = nlohmann::json::array();
  std::istringstream printed(out.str());
  for (std::string text; std::getline(printed, text);) lines.push_back(text);
  page::AnswerWhenDurable(id, nlohmann::json{{"ok", ok}, {"lines", lines}}.dump(-1, ' ', false,
                                                                             nlohmann::json::error_handler_t::replace));
}
#else
int RunGame(const Options& given) {
  Options options = given;
  if (!FillInGameFolders(options)) return 2;
  // Held for the whole run: export and import refuse while a game uses the directory.
  std::string lockProblem;
  const std::optional<desktop::DataDirLock> lock = desktop::DataDirLock::Shared(options.dataDir, lockProblem);
  if (!lock) engine::Log("motmot: " + lockProblem + "; running without the lock");
  int status = options.headless ? RunHeadless(options) : RunWindowed(options);
  engine::Prefs().Commit();
  // Work on other threads (the push inbox, downloads, a scene built ahead and never
  // shown) stops before the process ends.
  engine::Cloud::Install(nullptr, nullptr, nullptr);
  packages::StopAll();
  engine::Engine::Get().DropPreload();
  return status;
}
#endif
