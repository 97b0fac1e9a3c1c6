// The X server's idea of a window's place (see XWindowGeometry.h).
#include "XWindowGeometry.h"

#include <SDL_syswm.h>

namespace sdl_test {

SDL_Rect XWindowGeometry(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo fails unless the caller has filled in the version first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {0, 0, 0, 0};
  Display* display = info.info.x11.display;
  // Waits until the server has handled the requests already sent, such as a move or resize.
  XSync(display, False);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, info.info.x11.window, &attributes);
  int x = 0, y = 0;
  ::Window child;
  // The attributes' own x and y are relative to the parent, which may be a window manager's frame,
  // so the window's origin is translated to the root.
  XTranslateCoordinates(display, info.info.x11.window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

}  // namespace sdl_test
