// Registers the learning screens' controllers with the behaviour registry.
#pragma once

void RegisterLearnControllers();
