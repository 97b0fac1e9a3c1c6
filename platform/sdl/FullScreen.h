// F11's full screen. Where a window manager is there to honour it, SDL's desktop
// full-screen mode. A plain X server without one would leave the window at its
// size while SDL draws for the whole display, cropping the picture; there the
// window is made borderless and resized to cover its display instead, and put
// back where it was on the way out.
#pragma once
#include <optional>

#include <SDL.h>

namespace platform_sdl {

// Whether a window manager places the window's windows: on X11, one that names
// itself on the root window (_NET_SUPPORTING_WM_CHECK); other drivers always have one.
bool HasWindowManager(SDL_Window* window);

class FullScreen {
 public:
  void Toggle(SDL_Window* window);
  bool IsOn(SDL_Window* window) const;

 private:
  void CoverDisplay(SDL_Window* window);
  void PutBack(SDL_Window* window);

  std::optional<SDL_Rect> windowed_;  // the window's place while it covers the display by hand
};

}  // namespace platform_sdl
