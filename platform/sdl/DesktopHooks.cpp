// Clipboard and controller rumble through SDL (see DesktopHooks.h).
#include "platform/sdl/DesktopHooks.h"

#include <SDL.h>

namespace platform_sdl {
namespace {

// Starts the SDL subsystem a call needs, then sets the clipboard text or sends a short rumble to a
// controller, giving false when a step fails.
constexpr Uint16 kLightRumble = 0x3000;
constexpr Uint32 kRumbleMs = 80;

bool EnsureSubsystem(Uint32 flags) { return SDL_WasInit(flags) == flags || SDL_InitSubSystem(flags) == 0; }

// The opened controller is kept between calls. Only when it has been unplugged is it closed and
// the joysticks searched again; null when none can be opened.
SDL_GameController* FirstController() {
  static SDL_GameController* controller = nullptr;
  if (controller && SDL_GameControllerGetAttached(controller)) return controller;
  if (controller) SDL_GameControllerClose(controller);
  controller = nullptr;
  for (int i = 0; i < SDL_NumJoysticks() && !controller; ++i)
    if (SDL_IsGameController(i)) controller = SDL_GameControllerOpen(i);
  return controller;
}

}  // namespace

bool SetClipboardText(const std::string& text) {
  return EnsureSubsystem(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) == 0;
}

bool RumbleControllers() {
  if (!EnsureSubsystem(SDL_INIT_GAMECONTROLLER)) return false;
  SDL_GameController* controller = FirstController();
  return controller && SDL_GameControllerRumble(controller, kLightRumble, kLightRumble, kRumbleMs) == 0;
}

}  // namespace platform_sdl
