// Registers the behaviours of the core layer with the engine's behaviour registry,
// so that scene files can name them and set their fields.
#pragma once

void RegisterCoreBehaviours();
