// Registers the controllers of the start screen and the small screens around it
// with the engine's behaviour registry, so that scene files can name them.
#pragma once

void RegisterShellControllers();
