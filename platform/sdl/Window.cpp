// The window and its frame loop (see Window.h).
#include "platform/sdl/Window.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <future>
#include <optional>
#include <string_view>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Tween.h"
#include "platform/sdl/DeviceAudio.h"
#include "platform/sdl/OffscreenDisplay.h"
#include "platform/sdl/PointerCursor.h"
#include "platform/sdl/PointerInput.h"

namespace platform_sdl {
namespace {

constexpr double kFrameSeconds = 1.0 / 60;
constexpr double kMaxStep = 0.1;           // longest clock step of one frame
constexpr double kMaxCatchUp = 0.3;        // longest real time made up after a pause
constexpr int kMaxSettleFrames = 8;       // zero-length frames run for one frame's scene changes
constexpr double kFirstFrameLimit = 60.0;  // seconds to reach the first scene with exitAfterFirstFrame
constexpr Uint32 kFirstFrameCheckMs = 1000;
constexpr int kMinWidth = 320, kMinHeight = 180;

// Whether the machine has a graphics device OpenGL could draw with (a DRM node or
// NVIDIA's own). Without one, OpenGL rasterises on the processor too.
bool HasGraphicsDevice() {
#ifdef __EMSCRIPTEN__
  return true;  // the page draws with the browser's WebGL, which falls back to its own rasteriser
#endif
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0 || entry.path().filename().string().rfind("card", 0) == 0)
      return true;
  return std::filesystem::exists("/dev/nvidia0", ec);
}

// An accelerated renderer where a graphics device can drive one, else SDL's
// software renderer. Without a device, OpenGL would draw on the processor all the
// same after a slow start, so the software renderer is chosen at once, and its
// window surface is made without SDL's probe for an accelerated OpenGL driver
// (a hidden OpenGL window), which could only find none.
RendererPtr MakeRenderer(SDL_Window* window) {
  if (HasGraphicsDevice()) {
    RendererPtr accelerated(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    if (accelerated) return accelerated;
    engine::Log(std::string("window: no accelerated renderer (") + SDL_GetError() + "), drawing in software");
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return RendererPtr(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
}

// SDL falls back to its offscreen driver when no display answers (over ssh, say):
// a window there would show nothing to anyone, so the game stops and says why,
// unless that driver was asked for by name (SDL_GetHint also reads the environment).
bool NoDisplayFound() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return driver && std::string_view(driver) == "offscreen" && !(asked && *asked);
}

// The frame loop: engine step → settle scene changes → draw when changed → sleep
// until an event, or until the next tween frame or routine wake.
class FrameLoop {
 public:
  FrameLoop(GameWindow& window, const WindowOptions& options) : window_(window), options_(options) {}

  int Run() {
    while (true) {
      if (std::optional<int> status = Frame()) return *status;
      std::optional<Uint32> timeout = Timeout((SDL_GetPerformanceCounter() - last_) / double(frequency_));
      // A start-up check keeps looking at the clock for its time limit.
      if (options_.exitAfterFirstFrame) timeout = std::min(timeout.value_or(kFirstFrameCheckMs), kFirstFrameCheckMs);
      const bool woken = WaitForEvents(timeout);
      planned_ = woken ? 0 : timeout.value_or(0) / 1000.0;
      if (quit_) return 0;
    }
  }

  // One turn of a loop that another owns (the browser's animation frames): the
  // waiting events, then a frame; the exit status once the game has ended.
  std::optional<int> Turn(bool forceRedraw) {
    WaitForEvents(0);
    if (quit_) return 0;
    forceRedraw_ = forceRedraw_ || forceRedraw;
    return Frame();
  }

 private:
  // Clock step, settled scene changes, and a drawing when the picture changed.
  std::optional<int> Frame() {
    engine::Engine& engine = engine::Engine::Get();
    Uint64 now = SDL_GetPerformanceCounter();
    StepClock((now - last_) / double(frequency_), std::exchange(planned_, 0));
    last_ = now;
    Settle();
    if (engine.QuitRequested()) return 0;
    bool newScene = engine.SceneLoadCount() != sceneLoads_;
    sceneLoads_ = engine.SceneLoadCount();
    const bool drew = window_.Draw(engine.ActiveScene(), forceRedraw_ || newScene);
    forceRedraw_ = false;
    if (drew) {
      window_.Present();
      if (options_.presented) options_.presented(engine.ActiveScene());
    }
    ShowCursorShape();
    if (options_.exitAfterFirstFrame) {
      std::string name = engine.ActiveSceneName();
      if (drew && !name.empty() && name != options_.firstSceneAfter) return 0;
      if ((now - started_) / double(frequency_) > kFirstFrameLimit) {
        engine::Log("window: no scene after \"" + options_.firstSceneAfter + "\" was shown within a minute");
        return 1;
      }
    }
    return std::nullopt;
  }

  // Frames of no length while a scene change or handed-over work waits, so that no
  // frame shows a scene about to be replaced or one whose Start has not run yet.
  // Bounded, in case a scene keeps reloading itself.
  static void Settle() {
    engine::Engine& engine = engine::Engine::Get();
    for (int i = 0; i < kMaxSettleFrames && !engine.QuitRequested() &&
                    (engine.HasPendingWork() || (engine.ActiveScene() && !engine.SceneStarted()));
         ++i)
      engine.Step(0);
  }

  // No wait while something moves; else sleep until the next routine wakes, or
  // until an event when nothing waits on the clock. A frame that drew is not taken
  // for motion: what moves says so (tweens, routines, a requested frame, a drag).
  std::optional<Uint32> Timeout(double sinceLastStep) const {
    engine::Engine& engine = engine::Engine::Get();
    if (engine.HasPendingWork()) return 0;
    std::optional<double> wake = engine.NextRoutineWake();
    bool moving = engine.FrameRequested() ||
                  (engine.TimeScale() > 0 && engine::ActiveTweenCount() > 0) || pointer_.IsDragging() ||
                  (wake && *wake < kFrameSeconds);
    if (!moving && !wake) return std::nullopt;
    double wait = moving ? kFrameSeconds - sinceLastStep : *wake;
    return static_cast<Uint32>(std::ceil(std::max(wait, 0.0) * 1000));
  }

  // Handles every waiting event, first sleeping up to `timeoutMs` (for ever without
  // one) for the first; whether an event came.
  bool WaitForEvents(std::optional<Uint32> timeoutMs) {
    SDL_Event event;
    bool got = !timeoutMs      ? SDL_WaitEvent(&event)
               : *timeoutMs > 0 ? SDL_WaitEventTimeout(&event, static_cast<int>(*timeoutMs))
                                : SDL_PollEvent(&event);
    const bool came = got;
    while (got) {
      Handle(event);
      got = SDL_PollEvent(&event);
    }
    return came;
  }

  // The hand over a button a click would press: checked after every frame, since
  // buttons move, appear and are switched off under a still pointer too.
  void ShowCursorShape() {
    cursor_.Show(mouse_ && engine::Engine::Get().HitTestButton(*mouse_) != nullptr);
  }

  // The clock keeps real time over a sleep of the loop that ran its full `planned`
  // seconds (until a routine is due, nothing moving: one step, never short of
  // the routine's time for the timer's rounding); longer pauses (a dragged window,
  // a debugger) are made up only in part, in steps short enough for tweens and
  // games to move sensibly.
  static void StepClock(double elapsed, double planned) {
    engine::Engine& engine = engine::Engine::Get();
    double left = std::min(std::max(elapsed, planned), planned + kMaxCatchUp);
    do {
      double dt = std::min(left, planned + kMaxStep);
      planned = 0;
      engine.Step(dt);
      left -= dt;
    } while (left > 1e-9 && !engine.QuitRequested());
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_KEYDOWN: HandleKey(e.key); break;
      // Typed characters, composed by the keyboard layout or input method (SDL keeps
      // text input on for desktop windows).
      case SDL_TEXTINPUT: engine::Engine::Get().TypeText(e.text.text); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: HandleMouseButton(e.button); break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
          mouse_ = window_.WindowToCanvas(e.motion.x, e.motion.y);
          pointer_.Move(*mouse_);
        }
        break;
      case SDL_MOUSEWHEEL: HandleWheel(e.wheel); break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: HandleFinger(e.tfinger); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) mouse_.reset();
        forceRedraw_ = true;
        FollowWindowState(e.window.event);
        break;
      case SDL_RENDER_DEVICE_RESET:
        window_.ResetTextures();
        forceRedraw_ = true;
        break;
      case SDL_RENDER_TARGETS_RESET: forceRedraw_ = true; break;
      default: break;
    }
  }

  // The engine is told while the window is hidden, minimised or without the focus,
  // so timed games can pause.
  void FollowWindowState(Uint8 event) {
    switch (event) {
      case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
      case SDL_WINDOWEVENT_HIDDEN:
      case SDL_WINDOWEVENT_MINIMIZED: shown_ = false; break;
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_EXPOSED: shown_ = true; break;
      default: return;
    }
    engine::Engine::Get().SetAway(!focused_ || !shown_);
  }

  void HandleKey(const SDL_KeyboardEvent& key) {
    if (key.repeat) return;
    SDL_Keycode code = key.keysym.sym;
    if (code == SDLK_TAB) engine::Engine::Get().PressKey((key.keysym.mod & KMOD_SHIFT) ? engine::Key::BackTab : engine::Key::Tab);
    if (std::optional<engine::Key> named = NamedKey(code)) engine::Engine::Get().PressKey(*named);
    if (code == SDLK_AC_BACK) engine::Engine::Get().PressBack();
    if (code == SDLK_F11) window_.ToggleFullscreen();
  }

  static std::optional<engine::Key> NamedKey(SDL_Keycode code) {
    switch (code) {
      case SDLK_SPACE: return engine::Key::Space;
      case SDLK_ESCAPE: return engine::Key::Escape;
      case SDLK_RETURN:
      case SDLK_KP_ENTER: return engine::Key::Return;
      case SDLK_BACKSPACE: return engine::Key::Backspace;
      case SDLK_LEFT: return engine::Key::Left;
      case SDLK_RIGHT: return engine::Key::Right;
      case SDLK_UP: return engine::Key::Up;
      case SDLK_DOWN: return engine::Key::Down;
      default: return std::nullopt;
    }
  }

  void HandleMouseButton(const SDL_MouseButtonEvent& b) {
    if (b.which == SDL_TOUCH_MOUSEID) return;
    bool down = b.type == SDL_MOUSEBUTTONDOWN;
    if (b.button == SDL_BUTTON_X1 && down) engine::Engine::Get().PressBack();
    if (b.button != SDL_BUTTON_LEFT) return;
    engine::Vec2 at = window_.WindowToCanvas(b.x, b.y);
    down ? pointer_.Press(at) : pointer_.Release(at);
  }

  void HandleWheel(const SDL_MouseWheelEvent& w) {
    if (w.which == SDL_TOUCH_MOUSEID) return;
    float sign = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    pointer_.Wheel(window_.WindowToCanvas(x, y), {w.preciseX * sign, w.preciseY * sign});
  }

  // The first finger down drives the pointer until it lifts.
  void HandleFinger(const SDL_TouchFingerEvent& f) {
    engine::Vec2 at = window_.TouchToCanvas(f.x, f.y);
    if (f.type == SDL_FINGERDOWN && !finger_) {
      finger_ = f.fingerId;
      pointer_.Press(at);
    } else if (finger_ && *finger_ == f.fingerId) {
      if (f.type == SDL_FINGERMOTION) pointer_.Move(at);
      if (f.type == SDL_FINGERUP) {
        pointer_.Release(at);
        finger_.reset();
      }
    }
  }

  GameWindow& window_;
  const WindowOptions& options_;
  const Uint64 frequency_ = SDL_GetPerformanceFrequency();
  const Uint64 started_ = SDL_GetPerformanceCounter();
  Uint64 last_ = started_;
  int sceneLoads_ = -1;
  double planned_ = 0;  // seconds the loop slept before this frame, woken by no event
  PointerInput pointer_;
  PointerCursor cursor_;
  std::optional<engine::Vec2> mouse_;  // canvas point of the mouse while it is over the window
  std::optional<SDL_FingerID> finger_;
  bool forceRedraw_ = true;
  bool quit_ = false;
  bool focused_ = true;
  bool shown_ = true;
};

}  // namespace

std::unique_ptr<GameWindow> GameWindow::Open(const WindowOptions& options, std::string* error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  std::unique_ptr<GameWindow> w(new GameWindow());
  w->window_.reset(SDL_CreateWindow("Motmot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(options.width, kMinWidth), std::max(options.height, kMinHeight),
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (w->window_) w->sdl_ = MakeRenderer(w->window_.get());
  if (!w->sdl_) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_.get(), kMinWidth, kMinHeight);
  w->renderer_ = std::make_unique<Renderer>(w->sdl_.get());
  return w;
}

GameWindow::~GameWindow() {
  renderer_.reset();
  sdl_.reset();
  window_.reset();
}

Viewport GameWindow::CurrentViewport() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_.get(), &w, &h);
  return Viewport::Fit(w, h);
}

engine::Vec2 GameWindow::WindowToCanvas(float x, float y) const {
  int windowW = 1, windowH = 1;
  SDL_GetWindowSize(window_.get(), &windowW, &windowH);
  Viewport v = CurrentViewport();
  return v.ToCanvas(x * v.width / std::max(windowW, 1), y * v.height / std::max(windowH, 1));
}

engine::Vec2 GameWindow::TouchToCanvas(float x, float y) const {
  Viewport v = CurrentViewport();
  return v.ToCanvas(x * v.width, y * v.height);
}

bool GameWindow::Draw(const engine::Scene* scene, bool force) {
  Viewport viewport = CurrentViewport();
  DrawList list = scene ? BuildDrawList(*scene, viewport) : DrawList{viewport, {}};
  if (!force && list == last_) return false;
  renderer_->Draw(list);
  last_ = std::move(list);
  return true;
}

void GameWindow::DecodeAhead(const std::string& file, float width, float height) {
  PixelRect size = CurrentViewport().ToPixels({0, 0, width, height});
  renderer_->DecodeAhead(file, {static_cast<int>(std::ceil(size.w)), static_cast<int>(std::ceil(size.h))});
}

void GameWindow::Present() { SDL_RenderPresent(sdl_.get()); }

SurfacePtr GameWindow::ReadPixels() const {
  Viewport v = CurrentViewport();
  SurfacePtr pixels = MakeArgbSurface(v.width, v.height);
  if (pixels && SDL_RenderReadPixels(sdl_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->pixels, pixels->pitch) != 0)
    return nullptr;
  return pixels;
}

void GameWindow::ToggleFullscreen() { fullScreen_.Toggle(window_.get()); }

void GameWindow::ResetTextures() { renderer_ = std::make_unique<Renderer>(sdl_.get()); }

std::string GameWindow::RendererName() const {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdl_.get(), &info);
  return info.name ? info.name : "";
}

WindowDisplay::WindowDisplay(GameWindow& window) : window_(window) {}

WindowDisplay::~WindowDisplay() = default;

std::string WindowDisplay::Screenshot(engine::Scene& scene, const std::string& file, int width, int height) {
  if (!offscreen_) offscreen_ = std::make_unique<OffscreenDisplay>();
  return offscreen_->Screenshot(scene, file, width, height);
}

void WindowDisplay::DecodeAhead(const std::string& file, float width, float height) {
  window_.DecodeAhead(file, width, height);
}

int RunWindow(const WindowOptions& options, std::function<bool()> prepare) {
  // Joined on every way out (a future from std::async waits when it goes).
  std::future<bool> prepared = prepare ? std::async(std::launch::async, std::move(prepare)) : std::future<bool>();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    engine::Log(std::string("window: cannot start the video system: ") + SDL_GetError());
    return 1;
  }
  if (NoDisplayFound()) {
    engine::Log("window: no display found: DISPLAY and WAYLAND_DISPLAY name none that answers "
                "(SDL_VIDEODRIVER=offscreen runs the game without one)");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 1;
  }
  std::string error;
  std::unique_ptr<GameWindow> window = GameWindow::Open(options, &error);
  if (!window) {
    engine::Log("window: " + error);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 1;
  }
  if (prepared.valid() && !prepared.get()) {
    window.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 2;
  }
  engine::SetAudioDevice(std::make_unique<DeviceAudio>());
  // Work handed over by another thread wakes the loop from its wait for events.
  Uint32 wakeEvent = SDL_RegisterEvents(1);
  if (wakeEvent != Uint32(-1)) {
    engine::Engine::Get().SetMainThreadWaker([wakeEvent] {
      SDL_Event wake{};
      wake.type = wakeEvent;
      SDL_PushEvent(&wake);
    });
  }
  // Installed once the scene loads of the preparing thread are over: the renderer
  // serves this thread only.
  engine::SetDisplay(std::make_unique<WindowDisplay>(*window));
  int status = FrameLoop(*window, options).Run();
  engine::SetDisplay(nullptr);
  engine::Engine::Get().SetMainThreadWaker(nullptr);
  engine::Prefs().Commit();
  engine::SetAudioDevice(std::make_unique<engine::RecordingAudioDevice>());
  window.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return status;
}

#ifdef __EMSCRIPTEN__
namespace {
// What a page's loop holds between the browser's animation frames.
struct PageRun {
  WindowOptions options;
  std::unique_ptr<GameWindow> window;
  std::unique_ptr<FrameLoop> loop;
  std::function<bool()> beforeTurn;
};

// Each turn's length in milliseconds goes to the page's script (benchmarks read them).
void PageTurn(void* arg) {
  auto* run = static_cast<PageRun*>(arg);
  const double started = emscripten_get_now();
  bool arrived = run->beforeTurn && run->beforeTurn();
  std::optional<int> ended = run->loop->Turn(arrived);
  EM_ASM({ if (Module.motmotTurnTook) Module.motmotTurnTook($0); }, emscripten_get_now() - started);
  if (!ended) return;
  emscripten_cancel_main_loop();
  engine::Prefs().Commit();
  engine::SetDisplay(nullptr);
  EM_ASM({ if (Module.motmotEnded) Module.motmotEnded(); });
}
}  // namespace

bool StartWindowInPage(const WindowOptions& options, const std::function<bool()>& prepare,
                       std::function<bool()> beforeTurn) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    engine::Log(std::string("window: cannot start the video system: ") + SDL_GetError());
    return false;
  }
  auto* run = new PageRun{options, nullptr, nullptr, std::move(beforeTurn)};  // lives as long as the page
  std::string error;
  run->window = GameWindow::Open(run->options, &error);
  if (!run->window) {
    engine::Log("window: " + error);
    return false;
  }
  if (prepare && !prepare()) return false;
  engine::SetDisplay(std::make_unique<WindowDisplay>(*run->window));
  run->loop = std::make_unique<FrameLoop>(*run->window, run->options);
  emscripten_set_main_loop_arg(PageTurn, run, 0, 0);
  return true;
}
#endif

}  // namespace platform_sdl
