// The game's desktop window: the 2560 x 1440 canvas scaled to fit a resizable
// window with dark letterbox bars, pointer (the hand over buttons), touch and
// keyboard input, F11's full screen, and a frame
// loop that draws only when the picture changes and otherwise sleeps until an
// event, a tween frame or a routine's wake-up. No frame shows a scene that is
// replaced in the same frame or whose Start has not run yet.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include <SDL.h>

#include "engine/Display.h"
#include "engine/Scene.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/FullScreen.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/SdlHandles.h"

namespace platform_sdl {

struct WindowOptions {
  int width = 1280, height = 720;
  // Quit right after the first frame of the first scene other than `firstSceneAfter`
  // has been presented (start-up checks).
  bool exitAfterFirstFrame = false;
  std::string firstSceneAfter = "boot";
  // Called after each frame presented, with the scene it showed (tests, and the
  // game, which starts reading the package index after the first).
  std::function<void(const engine::Scene*)> presented = nullptr;
};

// Runs the active scene of the engine in a window until the window is closed or
// the game quits; commits the preference store on the way out. Installs the
// sound device for the time it runs. Returns the process exit status.
// `prepare`, when given, runs on another thread while the video system starts and
// the window opens, and leaves the engine ready to run its first scene; the frame
// loop waits for it, and when it fails RunWindow closes the window and returns 2.
int RunWindow(const WindowOptions& options, std::function<bool()> prepare = nullptr);

#ifdef __EMSCRIPTEN__
// The page's way: the same window and frame loop, one turn per animation frame of
// the browser, which owns the loop; returns at once, false when no window opened or
// `prepare` failed. `beforeTurn` runs first in each turn and says whether the frame
// must be drawn even when unchanged (files that arrived). The sound device is the page's.
bool StartWindowInPage(const WindowOptions& options, const std::function<bool()>& prepare,
                       std::function<bool()> beforeTurn);
#endif

// The window, its renderer and the scene renderer drawing into it.
class GameWindow {
 public:
  // An accelerated renderer where a graphics device can drive one, else the software one;
  // null with `error` set when no window opens.
  static std::unique_ptr<GameWindow> Open(const WindowOptions& options, std::string* error);
  ~GameWindow();

  // The letterbox for the renderer's current output size (pixels, which may be
  // more than the window's size on high-density screens).
  Viewport CurrentViewport() const;
  engine::Vec2 WindowToCanvas(float x, float y) const;
  // Canvas point of a touch at normalised window position (0..1, 0..1).
  engine::Vec2 TouchToCanvas(float x, float y) const;

  // Draws `scene` (null: bars and an empty canvas) when its draw list differs from
  // the last one drawn, or when `force`; returns whether it drew.
  bool Draw(const engine::Scene* scene, bool force);
  void Present();
  // What was drawn last, read back as ARGB8888 (call before Present).
  SurfacePtr ReadPixels() const;
  // F11: the whole display, or back to the window (see FullScreen.h).
  void ToggleFullscreen();
  SDL_Window* Handle() const { return window_.get(); }
  // Decodes a picture that a scene to come draws over width x height canvas units
  // (see Renderer::DecodeAhead).
  void DecodeAhead(const std::string& file, float width, float height);
  // Drops cached textures, for when the graphics device was reset.
  void ResetTextures();
  std::string RendererName() const;

 private:
  GameWindow() = default;

  WindowPtr window_;
  RendererPtr sdl_;
  std::unique_ptr<Renderer> renderer_;
  DrawList last_;
  FullScreen fullScreen_;
};

// The display the engine reaches while a window runs: pictures decoded ahead by the
// window's renderer, screenshots drawn offscreen as without a window.
class WindowDisplay : public engine::Display {
 public:
  explicit WindowDisplay(GameWindow& window);
  ~WindowDisplay() override;
  std::string Screenshot(engine::Scene& scene, const std::string& file, int width, int height) override;
  void DecodeAhead(const std::string& file, float width, float height) override;

 private:
  GameWindow& window_;
  std::unique_ptr<engine::Display> offscreen_;  // made for the first screenshot
};

}  // namespace platform_sdl
