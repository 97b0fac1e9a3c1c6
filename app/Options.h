// Command-line options of the motmot program.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct Options {
  bool headless = false;
  std::string script;  // file of driver commands, "-" for standard input
  std::filesystem::path dataDir;
  std::optional<std::uint64_t> seed;
  std::string systemLanguage;  // overrides the environment when set
  bool noCloud = false;
  int windowWidth = 1280;
  int windowHeight = 720;
  bool windowSizeGiven = false;
  bool exitAfterFirstFrame = false;
  std::filesystem::path resources;
  std::filesystem::path scenes;
  std::string packages;  // address of the package source; empty: the build's package folder
  std::string firstScene = "boot";
};

struct ParsedOptions {
  Options options;
  std::string error;  // one line; empty when the options are good
  bool help = false;     // --help: print UsageText() and stop
  bool version = false;  // --version: print VersionText() and stop
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);
// The command-line section of the README, as written there.
std::string UsageText();
// "motmot VERSION": the version the build was made with.
std::string VersionText();
// $XDG_DATA_HOME/motmot, else ~/.local/share/motmot.
std::filesystem::path DefaultDataDir();
