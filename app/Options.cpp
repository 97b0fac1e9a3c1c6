// Command-line parsing: every option checked, one clear line for a bad one.
#include "app/Options.h"

#include <charconv>
#include <cstdlib>

#include "engine/Download.h"

namespace {
// Reads the words once from left to right into one options record, where a repeated option
// overwrites its earlier value. The small parsers check the text of a value, and the first bad
// word ends the reading with an error. Rules that join several options wait until the loop is
// over.
bool ParseUnsigned(const std::string& text, std::uint64_t& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // Parsing stops at the first character that is no digit, so "12x" fails because end falls short.
  // "-1" and numbers beyond 64 bits fail through ec.
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ParseSize(const std::string& text, int& w, int& h) {
  std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  std::uint64_t a = 0, b = 0;
  if (!ParseUnsigned(text.substr(0, x), a) || !ParseUnsigned(text.substr(x + 1), b)) return false;
  // Both limits are inclusive and checked before the casts, so the values fit an int. w and h stay
  // untouched on failure.
  if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

bool IsLanguageCode(const std::string& text) {
  // The casts are needed because islower is undefined for negative char values.
  return text.size() == 2 && std::islower(static_cast<unsigned char>(text[0])) &&
         std::islower(static_cast<unsigned char>(text[1]));
}
}  // namespace

std::filesystem::path DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An empty variable counts as unset. Without HOME too, the folder is relative to the current
  // directory.
  if (xdg && *xdg) return std::filesystem::path(xdg) / "motmot";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "motmot";
}

std::string VersionText() { return std::string("motmot ") + MOTMOT_VERSION + "\n"; }

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  o.dataDir = DefaultDataDir();
  // Returns a copy that still holds the options read so far, so error has to be looked at before
  // they are used.
  auto fail = [&](const std::string& message) {
    parsed.error = message;
    return parsed;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next word and moves i past it, so the loop does not read it as an option. It takes
    // any word: "--data-dir --headless" names a folder "--headless". At the end of the line it
    // returns false and leaves out unchanged.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    // Either one answers at once, whatever else the line holds.
    if (a == "--help" || a == "-h") {
      parsed.help = true;
      return parsed;
    } else if (a == "--version") {
      parsed.version = true;
      return parsed;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--no-cloud") {
      o.noCloud = true;
    } else if (a == "--exit-after-first-frame") {
      o.exitAfterFirstFrame = true;
    } else if (a == "--script") {
      if (!value(o.script)) return fail("--script needs a file name (or - for standard input)");
    } else if (a == "--data-dir") {
      if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
      o.dataDir = v;
    } else if (a == "--resources") {
      if (!value(v) || v.empty()) return fail("--resources needs a folder");
      o.resources = v;
    } else if (a == "--scenes") {
      if (!value(v) || v.empty()) return fail("--scenes needs a folder");
      o.scenes = v;
    } else if (a == "--packages") {
      if (!value(v) || !engine::IsDownloadUrl(v))
        return fail("--packages needs a file://, http:// or https:// address, not \"" + v + "\"");
      o.packages = v;
    } else if (a == "--scene") {
      if (!value(v) || v.empty()) return fail("--scene needs a scene name");
      o.firstScene = v;
    } else if (a == "--seed") {
      std::uint64_t seed = 0;
      if (!value(v) || !ParseUnsigned(v, seed)) return fail("--seed needs a whole number, not \"" + v + "\"");
      o.seed = seed;
    } else if (a == "--system-language") {
      if (!value(v) || !IsLanguageCode(v)) return fail("--system-language needs a two-letter code such as fr, not \"" + v + "\"");
      o.systemLanguage = v;
    } else if (a == "--window") {
      if (!value(v) || !ParseSize(v, o.windowWidth, o.windowHeight))
        return fail("--window needs a size such as 1280x720, not \"" + v + "\"");
      o.windowSizeGiven = true;
    } else {
      return fail("unknown option \"" + a + "\"");
    }
  }
  // Checked after the loop because --headless may come after --script.
  if (!o.script.empty() && !o.headless) return fail("--script works with --headless only");
  // A headless run needs commands to follow, unless it ends at the first frame.
  if (o.headless && o.script.empty() && !o.exitAfterFirstFrame) return fail("--headless needs --script FILE (or -)");
  return parsed;
}
