// The word games' controllers, registered by name for the scene files.
#include "games/GamesRegistry.h"

#include "games/GameQuizManager.h"

void RegisterGamesControllers() { RegisterGameQuizManager(); }
