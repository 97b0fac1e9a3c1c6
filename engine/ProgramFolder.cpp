// The running program's folder (see ProgramFolder.h).
#include "engine/ProgramFolder.h"

namespace engine {

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : program.parent_path();
}

}  // namespace engine
