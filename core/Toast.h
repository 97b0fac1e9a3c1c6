// A short message shown over the active scene for a few seconds (the in-game
// confirmation of sharing), then faded out and removed.
#pragma once
#include <string>

void ShowToast(const std::string& message);
