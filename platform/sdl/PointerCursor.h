// The mouse pointer's shape over the game: the hand over a button a click would
// press, the arrow elsewhere. Where the video driver has no cursors (the dummy
// one), the shape stays as it is.
#pragma once
#include <SDL.h>

namespace platform_sdl {

class PointerCursor {
 public:
  PointerCursor();  // after the video system has started
  ~PointerCursor();
  PointerCursor(const PointerCursor&) = delete;
  PointerCursor& operator=(const PointerCursor&) = delete;

  // The hand when `overButton`, else the arrow; the cursor is set only when the shape changes.
  void Show(bool overButton);
  bool ShowsHand() const { return handShown_; }

 private:
  SDL_Cursor* hand_ = nullptr;
  bool handShown_ = false;
};

}  // namespace platform_sdl
