// Wake-ups of the game's window on every screen once a sound has played. The game
// runs in its window as `motmot` runs it (bench/idle_wakeups.sh starts this under
// Xvfb, with SDL's dummy audio driver unless SDL_AUDIODRIVER says otherwise). A
// director thread walks it from the start screen into each screen by clicking its
// buttons on the game's main thread (the work is handed over as a worker hands
// its results, so the frame loop runs as it does for a player), plays a word's
// French recording there, waits until the sound device sleeps, lets the screen
// settle, then counts over SECONDS how often each thread of the game was switched
// in (voluntary and involuntary context switches, from /proc), its own thread
// left out. Goals: 0 a second where nothing moves; on the spelling game, whose
// countdown changes once a second, one wake-up a second, which is two switches:
// the wake and the wait for the display server's answer to the frame presented.
// The falling-words game moves all the time and is shown for scale. The store holds answers of a month ago, so words are due and
// the review opens. Exits 1 when a screen cannot be reached.
//
// bench/idle_screens [SECONDS [SCREEN...]]   (default 5 s, every screen; SETTLE seconds before counting, default 2)
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SqlitePrefBackend.h"
#include "engine/WallClock.h"
#include "platform/sdl/DeviceAudio.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One screen: the steps from the start screen ("click NAME" presses a visible
// button; "load NAME" opens a screen as the game's own buttons do), and the most
// wake-ups a second it may take (none: it moves, shown for scale).
struct Screen {
  std::string name;
  std::vector<std::string> steps;
  std::optional<double> goal = 0;
};

const std::vector<Screen>& Screens() {
  static const std::vector<Screen> screens = {
      {"start", {}},
      {"learn", {"click btnLearn"}},
      {"result", {"load result"}},
      {"learnCategory", {"load learnCategory"}},
      {"category", {"load category"}},
      {"gameCategory", {"load gameCategory"}},
      {"gameQuiz", {"click btnQuiz"}},
      {"gameQuizResult", {"load gameQuizResult"}},
      {"gameType", {"click btnType"}, 2},
      {"gameListen", {"click btnListen"}},
      {"gameListenResult", {"load gameListenResult"}},
      {"gameFall", {"click btnFall"}, std::nullopt},
      {"gameFallResult", {"load gameFallResult"}},
      {"review", {"click btnReview"}},
      {"missions", {"click btnMissions"}},
      {"myWords", {"load myWords"}},
      {"settings", {"click btnOpenMenu", "click btnMenuSettings"}},
      {"statistics", {"click btnOpenMenu", "click btnMenuStatistics"}},
      {"startPremium", {"click btnOpenMenu", "click btnMenuPictures"}},
      {"learnPremium", {"click btnOpenMenu", "click btnMenuPictures", "click groupScene1/btnLearn"}},
      {"learnPremiumResult", {"load learnPremiumResult"}},
      {"playPremium", {"click btnOpenMenu", "click btnMenuPictures", "click groupScene1/btnPlay"}},
      {"more", {"load more"}},
      {"rate", {"load rate"}},
      {"quit", {"load quit"}},
  };
  return screens;
}

// ---- the game's main thread ----

// Runs `work` on the game's main thread and waits for its answer; nullopt when the
// game did not run it within ten seconds.
template <class Work>
auto OnMainThread(Work work) -> std::optional<decltype(work())> {
  auto promise = std::make_shared<std::promise<decltype(work())>>();
  auto answer = promise->get_future();
  engine::Engine::Get().PostToMainThread([promise, work] { promise->set_value(work()); });
  if (answer.wait_for(10s) != std::future_status::ready) return std::nullopt;
  return answer.get();
}

// Waits until the game shows a started scene with no change or handed-over work
// waiting; its name, or "" when it never settles.
std::string SettledScene() {
  for (int i = 0; i < 100; ++i) {
    std::optional<std::string> name = OnMainThread([] {
      engine::Engine& e = engine::Engine::Get();
      const bool settled = e.ActiveScene() && e.SceneStarted() && !e.HasPendingWork();
      return settled ? e.ActiveSceneName() : std::string();
    });
    if (!name) return "";
    if (!name->empty()) return *name;
    std::this_thread::sleep_for(100ms);
  }
  return "";
}

// Presses the one visible button NAME (or the end of its path); false with the
// reason in `why` when there is none that can be pressed.
bool Click(const std::string& name, std::string& why) {
  std::optional<std::string> failure = OnMainThread([name] {
    engine::Scene* scene = engine::Engine::Get().ActiveScene();
    if (!scene) return std::string("no scene is shown");
    std::vector<engine::Button*> buttons;
    for (engine::GameObject* o : scene->FindAll(name))
      if (auto* button = o->GetComponent<engine::Button>(); button && o->activeInHierarchy()) buttons.push_back(button);
    if (buttons.size() != 1) return std::to_string(buttons.size()) + " visible buttons are named " + name;
    if (!buttons.front()->interactable) return "the button " + name + " cannot be pressed";
    buttons.front()->Click();
    return std::string();
  });
  why = failure ? *failure : "the game did not answer";
  return why.empty();
}

// Follows the steps of `screen` from the start screen; false, saying why, when it
// does not end there.
bool Reach(const Screen& screen) {
  OnMainThread([] {
    engine::LoadScene("start");
    return true;
  });
  if (SettledScene() != "start") return std::fprintf(stderr, "idle_screens: the start screen does not open\n"), false;
  for (const std::string& step : screen.steps) {
    const std::string what = step.substr(0, step.find(' ')), name = step.substr(step.find(' ') + 1);
    std::string why;
    if (what == "load") {
      OnMainThread([name] {
        engine::LoadScene(name);
        return true;
      });
    } else if (!Click(name, why)) {
      std::fprintf(stderr, "idle_screens: on the way to %s: %s\n", screen.name.c_str(), why.c_str());
      return false;
    }
    SettledScene();
  }
  const std::string shown = SettledScene();
  if (shown == screen.name) return true;
  std::fprintf(stderr, "idle_screens: the steps to %s end on %s\n", screen.name.c_str(), shown.c_str());
  return false;
}

// Plays a word's recording and waits until the sound device has gone to sleep
// after it; false when it never plays or never sleeps.
bool PlayASoundToItsEnd() {
  const bool woke = OnMainThread([] {
                      engine::Audio().Play(engine::Resources::LoadClip("words/soundsfr/1"), 1.0f);
                      auto* device = dynamic_cast<platform_sdl::DeviceAudio*>(&engine::Audio());
                      return device && device->IsAwake();
                    }).value_or(false);
  if (!woke) return std::fprintf(stderr, "idle_screens: the sound device did not start\n"), false;
  for (int i = 0; i < 200; ++i) {
    std::this_thread::sleep_for(50ms);
    const bool awake = OnMainThread([] {
                         auto* device = dynamic_cast<platform_sdl::DeviceAudio*>(&engine::Audio());
                         return device && device->IsAwake();
                       }).value_or(true);
    if (!awake) return true;
  }
  std::fprintf(stderr, "idle_screens: the sound device is still awake 10 s after the sound\n");
  return false;
}

// ---- counting ----

// Context switches of every thread of this process but the calling one, by thread name.
std::map<std::string, long> SwitchesByThread() {
  const std::string self = std::to_string(syscall(SYS_gettid));
  std::map<std::string, long> switches;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) continue;
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    std::ifstream status(task.path() / "status");
    long count = 0;
    for (std::string line; std::getline(status, line);)
      if (line.find("ctxt_switches:") != std::string::npos) count += std::atol(line.c_str() + line.find(':') + 1);
    switches[name + " " + task.path().filename().string()] = count;
  }
  return switches;
}

struct Count {
  double perSecond = 0;
  std::string busiest;  // the thread that woke most, with its rate
};

Count CountWakeUps(double seconds) {
  const std::map<std::string, long> before = SwitchesByThread();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const std::map<std::string, long> after = SwitchesByThread();
  long total = 0, most = 0;
  Count count;
  for (const auto& [thread, n] : after) {
    const auto was = before.find(thread);
    const long woke = n - (was == before.end() ? 0 : was->second);
    total += woke;
    if (woke > most) {
      most = woke;
      count.busiest = thread.substr(0, thread.rfind(' ')) + " " + std::to_string(woke / seconds).substr(0, 5) + "/s";
    }
  }
  count.perSecond = total / seconds;
  return count;
}

// ---- the walk ----

// A store with answers of a month ago to the first ten words, so that they are due.
void MakeStoreWithDueWords(const fs::path& dataDir) {
  fs::create_directories(dataDir);
  engine::PrefBackend::NewFile file((dataDir / "prefs.sqlite").string());
  const std::int64_t monthAgo = engine::WallClock::Now() - 30LL * 24 * 3600;
  for (int word = 1; word <= 10; ++word)
    file.Append({.wordID = word, .mode = "learn", .right = true, .tolerant = false, .time = monthAgo + word});
  file.Finish({});
}

double EnvSeconds(const char* name, double otherwise) {
  const char* value = std::getenv(name);
  return value ? std::atof(value) : otherwise;
}

// Walks the screens named in `only` (every screen when empty) and prints their wake-ups; the exit status.
int Walk(double seconds, const std::vector<std::string>& only) {
  const double settle = EnvSeconds("SETTLE", 2);
  if (SettledScene().empty()) return std::fprintf(stderr, "idle_screens: the game shows no screen\n"), 1;
  std::printf("wake-ups a second of the game's window on each screen, a sound played and ended, %.0f s settled, "
              "counted over %.0f s:\n", settle, seconds);
  int walked = 0, failed = 0, missed = 0;
  for (const Screen& screen : Screens()) {
    if (!only.empty() && std::find(only.begin(), only.end(), screen.name) == only.end()) continue;
    if (!Reach(screen) || !PlayASoundToItsEnd()) {
      ++failed;
      continue;
    }
    ++walked;
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    const Count count = CountWakeUps(seconds);
    const bool met = !screen.goal || count.perSecond <= *screen.goal;
    missed += met ? 0 : 1;
    const std::string goal = screen.goal ? "goal <= " + std::to_string(static_cast<int>(*screen.goal)) : "moves";
    std::printf("  %-20s %6.1f/s  (%s%s)%s%s\n", screen.name.c_str(), count.perSecond, goal.c_str(),
                met ? "" : ", MISSED", count.busiest.empty() ? "" : "  most: ", count.busiest.c_str());
    std::fflush(stdout);
  }
  std::printf("%d screens counted, %d not reached, %d over their goal\n", walked, failed, missed);
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5;
  const std::vector<std::string> only(argv + std::min(argc, 2), argv + argc);
  const fs::path scratch = fs::temp_directory_path() / ("motmot-idle-screens-" + std::to_string(getpid()));
  MakeStoreWithDueWords(scratch / "data");
  const fs::path resources = MOTMOT_RESOURCES;
  ParsedOptions parsed = ParseOptions({"--data-dir", (scratch / "data").string(), "--seed", "5",
                                       "--system-language", "en", "--window", "1280x720", "--resources",
                                       resources.string(), "--scenes", MOTMOT_SOURCE_DIR "/scenes", "--packages",
                                       "file://" + (resources.parent_path() / "packages").string() + "/"});
  if (!parsed.error.empty()) return std::fprintf(stderr, "idle_screens: %s\n", parsed.error.c_str()), 2;
  int walked = 1;
  std::thread director([&] {
    walked = Walk(seconds, only);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  const int ran = RunGame(parsed.options);
  director.join();
  fs::remove_all(scratch);
  return ran != 0 ? ran : walked;
}
