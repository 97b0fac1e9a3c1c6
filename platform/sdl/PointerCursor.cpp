// The hand and arrow pointers (see PointerCursor.h).
#include "platform/sdl/PointerCursor.h"

namespace platform_sdl {

PointerCursor::PointerCursor() : hand_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND)) {}

PointerCursor::~PointerCursor() {
  if (!hand_) return;
  // The default pointer is set first, so the hand is no longer in use when it is freed.
  SDL_SetCursor(SDL_GetDefaultCursor());
  SDL_FreeCursor(hand_);
}

void PointerCursor::Show(bool overButton) {
  // Repeated calls with the same state cost nothing; without a hand the pointer is left alone.
  if (!hand_ || overButton == handShown_) return;
  handShown_ = overButton;
  SDL_SetCursor(overButton ? hand_ : SDL_GetDefaultCursor());
}

}  // namespace platform_sdl
