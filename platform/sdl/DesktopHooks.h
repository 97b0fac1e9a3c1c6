// SDL services for the desktop platform layer (which does not include SDL):
// the clipboard for sharing and a short rumble on a game controller for haptics.
#pragma once
#include <string>

namespace platform_sdl {

// Puts `text` on the system clipboard; false when there is no clipboard (no display).
bool SetClipboardText(const std::string& text);
// One light pulse (about 80 ms) on the first connected game controller; false when none rumbles.
bool RumbleControllers();

}  // namespace platform_sdl
