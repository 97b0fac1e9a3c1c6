// The resource files of the page arrive when first asked for: the page's script
// knows the list of files the server holds (resources.json, written by the page's
// build) and has fetched only those of the first screen before the game started.
// Any other is fetched when a picture or clip first names it, written into the
// page's file system, and then drawn or played (engine::Resources::SetArrivingFiles).
#pragma once

namespace page {

void InstallArrivingFiles();
// How many files have arrived since the last call (the frame then draws again).
int TakeArrivals();

}  // namespace page
