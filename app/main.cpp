// motmot: the game's entry point (window, headless script driver, push, export and import commands).
#include <iostream>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/Game.h"
#include "app/Options.h"

#ifndef __EMSCRIPTEN__  // the page runs the game alone, with the arguments its script passes
#include "app/BackupCommand.h"
#include "platform/desktop/PushCommand.h"

namespace {
// `motmot push [--data-dir DIR] --topic T KEY=VALUE...`
int RunPush(std::vector<std::string> args) {
  std::filesystem::path dataDir = DefaultDataDir();
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != "--data-dir") continue;
    dataDir = args[i + 1];
    args.erase(args.begin() + i, args.begin() + i + 2);
    break;
  }
  return desktop::RunPushCommand(dataDir, args);
}
}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Blocks of 128 KiB and more (decoded pictures, copies, labels) get pages of their
  // own, which go back to the system when freed, whichever thread made them; glibc
  // would otherwise raise this threshold as they are freed and keep them in its heaps.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
#ifndef __EMSCRIPTEN__
  if (!args.empty() && args[0] == "push") return RunPush({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "export") return backup::RunExportCommand({args.begin() + 1, args.end()}, DefaultDataDir());
  if (!args.empty() && args[0] == "import") return backup::RunImportCommand({args.begin() + 1, args.end()}, DefaultDataDir());
#endif
  ParsedOptions parsed = ParseOptions(args);
  if (parsed.help || parsed.version) {
    std::cout << (parsed.help ? UsageText() : VersionText());
    return 0;
  }
  if (!parsed.error.empty()) {
    std::cerr << "motmot: " << parsed.error << " (motmot --help lists the options)\n";
    return 2;
  }
  return RunGame(parsed.options);
}
