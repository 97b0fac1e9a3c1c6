// Registers the cloud-services behaviours (the boot scene's controller) with the
// engine's behaviour registry, so that scene files can name them.
#pragma once

void RegisterCloudBehaviours();
