// The resource files of the page arrive when first asked for: the page's script
// knows the list of files the server holds (resources.json, written by the page's
// build) and has fetched only those of the first screen before the game started.
// Any other is fetched when a picture or clip first names it, written into the
// page's file system, and then drawn or played (engine::Resources::SetArrivingFiles).
// An arriving PNG picture is decoded by the browser first (off the page's one
// thread) and handed to the renderer as pixels, so that no frame decodes one.
#pragma once

namespace page {

void InstallArrivingFiles();
// How many files have arrived since the last call (the frame then draws again).
int TakeArrivals();

}  // namespace page
