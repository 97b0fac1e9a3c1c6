// Where the X server has put a window (kept apart: Xlib's macros clash with our names).
#pragma once
#include <SDL.h>

namespace sdl_test {

// The window's place and size in root-window coordinates, as the X server has them.
SDL_Rect XWindowGeometry(SDL_Window* window);

}  // namespace sdl_test
