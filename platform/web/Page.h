// The game in a browser page: the same engine, scenes and store as the desktop,
// with the page's network functions, resource files arriving when first needed,
// the data folder kept in IndexedDB, sound opened by the first input, and the
// script driver's commands offered to the page's script as window.motmot.run
// once the first scene is shown.
#pragma once
#include <functional>
#include <string>

#include "platform/sdl/Window.h"

namespace page {

// Before the game's own set-up: the network functions and the arriving files.
void InstallPlatform();
// Opens the window (the canvas) and hands the frame loop to the browser; returns
// at once, false when the window could not open or `prepare` failed.
bool Start(platform_sdl::WindowOptions options, const std::function<bool()>& prepare);
// Gives the page's script the answer to its command `id` (window.motmot.run), once
// everything the command stored is durable.
void AnswerWhenDurable(int id, std::string answer);

}  // namespace page
