// motmot: the game's entry point (window, headless script driver, push command).
#include <iostream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ParsedOptions parsed = ParseOptions(args);
  if (parsed.help) {
    std::cout << UsageText();
    return 0;
  }
  if (!parsed.error.empty()) {
    std::cerr << "motmot: " << parsed.error << "\n" << UsageText();
    return 2;
  }
  return RunGame(parsed.options);
}
