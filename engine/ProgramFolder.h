// The folder of the running program, from which an installed game finds its
// other files (its data and its network module) wherever it was unpacked.
#pragma once
#include <filesystem>

namespace engine {

// The folder holding the running executable (through /proc/self/exe, so symbolic
// links to the program are followed); empty when it cannot be read.
std::filesystem::path ProgramFolder();

}  // namespace engine
