// Setting up and running the game: the store, resources, scenes, services and
// behaviours, then the window or the headless script driver.
#pragma once
#include "app/Options.h"

// Registers every behaviour type the scene files may name.
void RegisterAllBehaviours();
// Runs the game with these options; returns the process exit status.
int RunGame(const Options& options);
