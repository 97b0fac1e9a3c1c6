// Registers the word games' controllers with the engine's behaviour registry, so
// that scene files can name them.
#pragma once

void RegisterGamesControllers();
