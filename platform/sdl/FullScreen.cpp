// Full screen with or without a window manager (see FullScreen.h).
#include "platform/sdl/FullScreen.h"

#include <dlfcn.h>

#include <SDL_syswm.h>

namespace platform_sdl {
namespace {

// The few Xlib functions the check needs, from the libX11 SDL has loaded already
// (the game links no X library of its own).
struct Xlib {
  // RTLD_NOLOAD yields a handle only if the library is already in the process, else null; a handle
  // it gives adds a reference, which the destructor drops.
  void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  Xlib() = default;
  Xlib(const Xlib&) = delete;
  Xlib& operator=(const Xlib&) = delete;
  ~Xlib() {
    if (library) dlclose(library);
  }
  template <typename F>
  F* Find(const char* name) const {
    return library ? reinterpret_cast<F*>(dlsym(library, name)) : nullptr;
  }
};

}  // namespace

bool HasWindowManager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL reads the version to know which struct layout the caller has, so it must be filled in
  // before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  const Xlib x;
  auto* internAtom = x.Find<decltype(XInternAtom)>("XInternAtom");
  auto* getProperty = x.Find<decltype(XGetWindowProperty)>("XGetWindowProperty");
  auto* release = x.Find<decltype(XFree)>("XFree");
  // When the check cannot be made, the answer is true, which sends Toggle to SDL's own full-screen
  // mode.
  if (!internAtom || !getProperty || !release) return true;
  Display* display = info.info.x11.display;
  // Made by the window manager when it starts: absent, no manager ever ran on this display.
  Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  // The atom outlives a manager that has quit, so the root window must also hold the property:
  // exactly one window id. A missing property still returns Success, but with a count of 0.
  bool named = getProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &left, &data) == Success &&
               data && count == 1;
  if (data) release(data);
  return named;
#else
  (void)window;
  return true;
#endif
}

bool FullScreen::IsOn(SDL_Window* window) const {
  // Covering the display by hand sets no full-screen flag in SDL, so windowed_ has to be asked as
  // well.
  return windowed_ || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void FullScreen::Toggle(SDL_Window* window) {
  // Tested first, so a window covered by hand is put back by hand, even if a window manager has
  // started since.
  if (windowed_) {
    PutBack(window);
  } else if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
    SDL_SetWindowFullscreen(window, 0);
  } else if (HasWindowManager(window)) {
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    CoverDisplay(window);
  }
}

void FullScreen::CoverDisplay(SDL_Window* window) {
  SDL_Rect display;
  int index = SDL_GetWindowDisplayIndex(window);
  // Leaving before windowed_ is set keeps the window as it was, and IsOn does not report a cover
  // that never happened.
  if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0) return;
  SDL_Rect place;
  SDL_GetWindowPosition(window, &place.x, &place.y);
  SDL_GetWindowSize(window, &place.w, &place.h);
  // Saved before the border, position and size change, since PutBack needs the old values.
  windowed_ = place;
  SDL_SetWindowBordered(window, SDL_FALSE);
  SDL_SetWindowPosition(window, display.x, display.y);
  SDL_SetWindowSize(window, display.w, display.h);
}

void FullScreen::PutBack(SDL_Window* window) {
  const SDL_Rect place = *windowed_;
  windowed_.reset();
  SDL_SetWindowBordered(window, SDL_TRUE);
  SDL_SetWindowSize(window, place.w, place.h);
  SDL_SetWindowPosition(window, place.x, place.y);
}

}  // namespace platform_sdl
