// Game set-up and the two ways to run it (see Game.h).
#include "app/Game.h"

#include <fstream>
#include <functional>
#include <iostream>
#include <utility>

#include "app/GameFolders.h"
#include "app/ScriptDriver.h"
#include "app/Toast.h"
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
#include "platform/desktop/DataDirLock.h"
#include "platform/desktop/DesktopCloud.h"
#include "platform/desktop/DesktopServices.h"
#include "platform/sdl/DesktopHooks.h"
#include "platform/sdl/OffscreenDisplay.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/sdl/Window.h"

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
  engine::Cloud::Install(std::make_unique<desktop::DesktopCloudPlatform>(o.dataDir, !o.noCloud),
                         std::make_unique<desktop::JsonLinesAnalytics>(o.dataDir / "analytics.jsonl"),
                         std::make_unique<desktop::InboxPushMessaging>(o.dataDir));
}

// Translated labels are fitted to their boxes with the game's own text renderer,
// opened the first time a screen in another language than English is laid out.
void InstallTextMeasure() {
  engine::SetTextMeasure([](const std::string& text, int pixelSize, bool bold, int wrapWidth) {
    static auto* const renderer = new platform_sdl::TextRenderer();  // kept to the end, after the font library
    platform_sdl::SurfacePtr drawn = renderer->Render(text, {pixelSize, bold, wrapWidth, engine::HAlign::Left});
    return drawn ? engine::Vec2{static_cast<float>(drawn->w), static_cast<float>(drawn->h)} : engine::Vec2{};
  });
}

// The desktop services: sharing puts the text on the clipboard and says so in the
// game; haptics rumble a connected controller.
void InstallServices(const Options& o) {
  auto services = std::make_unique<desktop::DesktopServices>();
  if (!o.systemLanguage.empty()) services->SetSystemLanguage(o.systemLanguage);
  services->SetShareHook([](const std::string&, const std::string& text) {
    ShowToast(platform_sdl::SetClipboardText(text) ? engine::Tr("Copied! Paste it anywhere to share.")
                                                   : engine::Tr("Sharing needs a clipboard, and none is available."));
  });
  services->SetHapticHook([] { platform_sdl::RumbleControllers(); });
  engine::SetPlatformServices(std::move(services));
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
  SetUpEngine(o);
  InstallServices(o);
  InstallTextMeasure();
  ApplyInterfaceLanguage();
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
    SetUpEngine(o);
    InstallServices(o);
    InstallTextMeasure();
    ApplyInterfaceLanguage();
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
}  // namespace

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
