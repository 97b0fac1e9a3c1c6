// The window path against the offscreen path (the same picture of the gallery
// scene, read back from the window's renderer), under the dummy video driver and under X11 in Xvfb; and
// the frame loop's way out: after the first frame of the first real scene, or when
// the game quits, with the store committed.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include "SdlTestScenes.h"
#include "XWindowGeometry.h"
#include "app/Game.h"
#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/PrefStore.h"
#include "engine/Registry.h"
#include "engine/Routine.h"
#include "platform/sdl/FullScreen.h"
#include "platform/sdl/OffscreenDisplay.h"
#include "platform/sdl/Window.h"


namespace {

constexpr const char* kXvfbChild = "MOTMOT_XVFB_CHILD";

// The gallery scene from its file: every component the renderer draws.
std::unique_ptr<engine::Scene> LoadGallery() {
  RegisterAllBehaviours();
  engine::Resources::SetRoot(MOTMOT_RESOURCES);
  engine::SceneLoadResult loaded = engine::LoadSceneFile(MOTMOT_SOURCE_DIR "/scenes/gallery.json");
  EXPECT_EQ(loaded.error, "");
  return std::move(loaded.scene);
}

// Largest channel difference, and how many pixels differ by more than a shade.
struct Difference {
  int largest = 0;
  int pixels = 0;
};

Difference Compare(SDL_Surface* a, SDL_Surface* b) {
  constexpr int kShade = 24;
  Difference d;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x) {
      auto p = sdl_test::PixelAt(a, x, y), q = sdl_test::PixelAt(b, x, y);
      int diff = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      d.largest = std::max(d.largest, diff);
      if (diff > kShade) ++d.pixels;
    }
  return d;
}

// `edgePixels`: how many pixels may differ by more than a shade, where another
// rasteriser places the edge of a slanted or filtered shape one pixel over.
void ExpectWindowMatchesOffscreen(const char* driver, int edgePixels) {
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    std::unique_ptr<engine::Scene> gallery = LoadGallery();
    ASSERT_NE(gallery, nullptr);
    engine::Scene& scene = *gallery;
    std::string error;
    auto window = platform_sdl::GameWindow::Open({.width = 800, .height = 600}, &error);
    ASSERT_NE(window, nullptr) << error;
    ASSERT_TRUE(window->Draw(&scene, false));
    EXPECT_FALSE(window->Draw(&scene, false)) << "an unchanged scene is not drawn again";
    ASSERT_TRUE(window->Draw(&scene, true));
    auto shown = window->ReadPixels();
    ASSERT_NE(shown, nullptr) << SDL_GetError();
    platform_sdl::OffscreenDisplay display;
    SDL_Surface* expected = display.Render(scene, shown->w, shown->h);
    ASSERT_NE(expected, nullptr);
    Difference d = Compare(shown.get(), expected);
    EXPECT_LE(d.pixels, edgePixels) << driver << " with " << window->RendererName();
    if (window->RendererName() == "software") {
      EXPECT_EQ(d.largest, 0) << driver;
    }
    std::cout << driver << " / " << window->RendererName() << ": largest difference " << d.largest << ", "
              << d.pixels << " pixels over a shade\n";
    IMG_SavePNG(shown.get(), (sdl_test::OutputDir() / (std::string("window-") + driver + ".png")).c_str());
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(WindowTest, DummyDriverWindowShowsTheOffscreenPicture) { ExpectWindowMatchesOffscreen("dummy", 0); }

// Whether this process is the copy of the test program that RunUnderXvfb started.
bool InXvfbChild() { return std::getenv(kXvfbChild) != nullptr; }

// Runs the current test again in a copy of this program under xvfb-run: a plain
// X server of 1280 x 1024 with no window manager.
void RunUnderXvfb() {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string command = std::string(kXvfbChild) + "=1 xvfb-run -a -s '-screen 0 1280x1024x24' /proc/" +
                        std::to_string(getpid()) + "/exe --gtest_filter=" + test->test_suite_name() + "." + test->name();
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(WindowTest, X11WindowUnderXvfbShowsTheOffscreenPicture) {
  if (!InXvfbChild()) return RunUnderXvfb();
  // At most 0.1% of the 800 × 600 pixels, on shape edges.
  ExpectWindowMatchesOffscreen("x11", 480);
}

void PumpEvents() {
  for (int i = 0; i < 10; ++i) {
    SDL_PumpEvents();
    SDL_Delay(10);
  }
}

// Without a window manager the desktop full-screen mode would leave the X window at
// its size while SDL draws for the whole display; the window covers the display instead.
TEST(WindowTest, F11FillsAPlainXServerAndPutsTheWindowBack) {
  if (!InXvfbChild()) return RunUnderXvfb();
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    std::string error;
    auto window = platform_sdl::GameWindow::Open({.width = 800, .height = 600}, &error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_FALSE(platform_sdl::HasWindowManager(window->Handle()));
    PumpEvents();
    const SDL_Rect windowed = sdl_test::XWindowGeometry(window->Handle());
    EXPECT_EQ(windowed.w, 800);
    window->ToggleFullscreen();
    PumpEvents();
    const SDL_Rect full = sdl_test::XWindowGeometry(window->Handle());
    EXPECT_EQ((std::array{full.x, full.y, full.w, full.h}), (std::array{0, 0, 1280, 1024}));
    EXPECT_EQ(window->CurrentViewport().width, 1280) << "the picture is drawn for the window's new size";
    window->ToggleFullscreen();
    PumpEvents();
    const SDL_Rect back = sdl_test::XWindowGeometry(window->Handle());
    EXPECT_EQ((std::array{back.x, back.y, back.w, back.h}), (std::array{windowed.x, windowed.y, 800, 600}));
    EXPECT_FALSE(SDL_GetWindowFlags(window->Handle()) & SDL_WINDOW_BORDERLESS);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

class FrameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto dir = sdl_test::ScratchDir() / "scenes";
    std::filesystem::create_directories(dir);
    for (const char* name : {"boot", "start"}) std::ofstream(dir / (std::string(name) + ".json")) << R"({"scene": ")" << name << R"("})";
    engine::Engine::Get().Reset();
    engine::Engine::Get().SetSceneDirectory(dir);
    engine::SetPrefs(std::make_unique<engine::PrefStore>());
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
  }
  void TearDown() override { engine::Engine::Get().Reset(); }
};

TEST_F(FrameLoopTest, ExitsAfterTheFirstFrameOfTheSceneAfterBootAndCommits) {
  ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("boot"));
  engine::Engine::Get().LoadScene("start");
  engine::Prefs().SetInt("seen", 1);
  EXPECT_EQ(platform_sdl::RunWindow({.width = 640, .height = 360, .exitAfterFirstFrame = true}), 0);
  EXPECT_EQ(engine::Engine::Get().ActiveSceneName(), "start");
  EXPECT_FALSE(engine::Prefs().HasPendingChanges());
}

// A boot scene whose check answers through the main thread, as the real one does.
struct BootProbe : engine::Behaviour {
  void Start() override {
    engine::Engine::Get().PostToMainThread([] { engine::LoadScene("start"); });
  }
};
struct StartProbe : engine::Behaviour {
  static inline bool started = false;
  void Start() override { started = true; }
};

TEST_F(FrameLoopTest, TheFirstFramePresentedIsTheStartedSceneAfterBoot) {
  engine::Registry::Register<BootProbe>("BootProbe");
  engine::Registry::Register<StartProbe>("StartProbe");
  auto dir = engine::Engine::Get().SceneDirectory();
  std::ofstream(dir / "boot.json") << R"({"scene": "boot", "controller": {"type": "BootProbe"}})";
  std::ofstream(dir / "start.json") << R"({"scene": "start", "controller": {"type": "StartProbe"}})";
  StartProbe::started = false;
  ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("boot"));
  std::vector<std::string> presented;
  platform_sdl::WindowOptions options{.width = 640, .height = 360, .exitAfterFirstFrame = true};
  options.presented = [&](const engine::Scene* scene) {
    presented.push_back(scene ? scene->name() + (StartProbe::started ? " started" : " not started") : "none");
  };
  EXPECT_EQ(platform_sdl::RunWindow(options), 0);
  EXPECT_EQ(presented, std::vector<std::string>{"start started"})
      << "the boot scene, replaced before it is seen, is never shown";
}

// Waits two seconds of the game's clock in a routine, as a countdown does, noting
// how many frames the loop ran and how long the wait took in real time.
struct CountdownProbe : engine::Behaviour {
  static inline int frames = 0;
  static inline double realSeconds = 0;
  void Start() override { StartRoutine(Count()); }
  engine::Routine Count() {
    const int first = engine::Engine::Get().FrameCount();
    const auto began = std::chrono::steady_clock::now();
    co_await engine::WaitForSeconds(1);
    co_await engine::WaitForSeconds(1);
    frames = engine::Engine::Get().FrameCount() - first;
    realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    engine::Engine::Get().RequestQuit();
  }
};

TEST_F(FrameLoopTest, AnIdleWindowWakesOnceForEachSecondOfACountdownAndKeepsRealTime) {
  engine::Registry::Register<CountdownProbe>("CountdownProbe");
  std::ofstream(engine::Engine::Get().SceneDirectory() / "start.json")
      << R"({"scene": "start", "controller": {"type": "CountdownProbe"}})";
  ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("start"));
  EXPECT_EQ(platform_sdl::RunWindow({.width = 640, .height = 360}), 0);
  EXPECT_LE(CountdownProbe::frames, 3) << "a frame when each second is up, and none between";
  EXPECT_LT(CountdownProbe::realSeconds, 3.0) << "the two seconds of the game's clock took "
                                              << CountdownProbe::realSeconds << " s";
}

TEST_F(FrameLoopTest, EndsWhenTheGameQuits) {
  ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("boot"));
  engine::Engine::Get().RequestQuit();
  EXPECT_EQ(platform_sdl::RunWindow({.width = 640, .height = 360}), 0);
  EXPECT_GE(engine::Engine::Get().FrameCount(), 1);
}

}  // namespace

// Moves the mouse over the scene's buttons and off them, a step every third frame
// (the motion is handled after the frame, the shape shown after the next one),
// noting after each whether the cursor is the hand; then quits.
struct CursorProbe : engine::Behaviour {
  struct Step {
    int x, y;
    const char* where;
  };
  static constexpr Step kSteps[] = {{400, 300, "the button"}, {20, 20, "the letterbox bar"},
                                    {90, 300, "a switched-off button"}, {400, 300, "the button again"}};
  static inline std::vector<std::string> seen;
  int frame = 0;

  void Update() override {
    const int step = frame / 3, phase = frame % 3;
    ++frame;
    if (phase == 0 && step > 0) seen.push_back(std::string(kSteps[step - 1].where) + ": " + (HandShown() ? "hand" : "arrow"));
    if (step == static_cast<int>(std::size(kSteps))) return engine::Engine::Get().RequestQuit();
    SDL_Event e{};
    if (phase == 0) {
      e.type = SDL_MOUSEMOTION;
      e.motion.windowID = SDL_GetWindowID(SDL_GetMouseFocus() ? SDL_GetMouseFocus() : SDL_GetKeyboardFocus());
      e.motion.x = kSteps[step].x;
      e.motion.y = kSteps[step].y;
    } else {
      e.type = SDL_USEREVENT;  // wakes the loop for the next frame
    }
    SDL_PushEvent(&e);
  }
  static bool HandShown() { return SDL_GetCursor() != SDL_GetDefaultCursor(); }
};

TEST_F(FrameLoopTest, TheHandShowsOverButtonsAClickWouldPressAndTheArrowElsewhere) {
  if (!InXvfbChild()) return RunUnderXvfb();
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  engine::Registry::Register<CursorProbe>("CursorProbe");
  std::ofstream(engine::Engine::Get().SceneDirectory() / "start.json") << R"({"scene": "start",
    "controller": {"type": "CursorProbe"},
    "objects": [
      {"name": "btnOn", "anchor": "center", "size": [1000, 600], "image": {"color": "#FF0000"}, "button": {}},
      {"name": "btnOff", "anchor": "left", "pos": [300, 0], "size": [400, 400], "image": {"color": "#00FF00"},
       "button": {"interactable": false}}]})";
  ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("start"));
  CursorProbe::seen.clear();
  EXPECT_EQ(platform_sdl::RunWindow({.width = 800, .height = 600}), 0);
  EXPECT_EQ(CursorProbe::seen, (std::vector<std::string>{"the button: hand", "the letterbox bar: arrow",
                                                         "a switched-off button: arrow", "the button again: hand"}));
  EXPECT_FALSE(CursorProbe::HandShown()) << "the arrow is back once the window has gone";
}
