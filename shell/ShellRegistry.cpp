// The shell layer's controllers, registered by name for the scene files.
#include "shell/ShellRegistry.h"

#include "shell/StartManager.h"

void RegisterShellControllers() { RegisterStartManager(); }
