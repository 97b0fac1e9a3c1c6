// The script driver: runs the game headless on the fixed 1/60 s clock and carries
// out one command a line (click, tap, key, back, wait, wait-idle, frames, scene,
// text, dump, prefs, push, screenshot, expect-scene, expect-text, expect-active,
// pref-int, pref-string, echo). Output is flushed after every command so another
// program can drive the game through a pipe. A bad command or a failed expectation
// prints one line and ends the run with status 1; a line that is not text (longer
// than kMaxLineBytes, or holding a NUL byte) ends it with status 2. The store is
// committed first.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class GameObject;
}

class ScriptDriver {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;
  // The longest `wait` and `frames`: one hour of game time.
  static constexpr double kMaxWaitSeconds = 3600;
  static constexpr int kMaxFrames = 216000;
  // The longest script line: room for a stored list at its 4 MB limit.
  static constexpr std::size_t kMaxLineBytes = 8 * 1024 * 1024;

  explicit ScriptDriver(std::ostream& out) : out_(out) {}
  // Size of screenshots in pixels (the canvas size unless --window was given).
  int screenshotWidth = 2560;
  int screenshotHeight = 1440;
  // Runs frames while a scene change or work handed to the main thread is waiting,
  // or a newly loaded scene has not had its first frame yet.
  void Settle();
  // Reads and runs commands until the end of input; returns the exit status.
  int Run(std::istream& in);
  // Runs one command line; returns false (after printing why) when it failed.
  bool RunCommand(const std::string& line);

  // One JSON object per object of the subtree (the whole scene when `root` is null).
  static std::vector<nlohmann::json> Dump(const engine::GameObject* root);
  static nlohmann::json DescribeObject(const engine::GameObject& o);
  // Undoes C-style escapes (\n, \t, \r, \\, \", \xHH); an optional pair of
  // surrounding double quotes is dropped.
  static std::string Unescape(const std::string& text);

 private:
  bool Fail(const std::string& message);
  void Frames(long long n);
  // The one object NAME refers to (name or end of its slash path), preferring
  // visible ones; prints why and returns nullptr when there is none or several.
  engine::GameObject* Resolve(const std::string& name, bool mustBeVisible);
  void AfterInput();

  bool Click(const std::string& args);
  bool Tap(const std::string& args);
  bool Key(const std::string& args);
  bool Wait(const std::string& args);
  bool WaitIdle(const std::string& args);
  bool RunFrames(const std::string& args);
  bool PrintText(const std::string& args);
  bool PrintDump(const std::string& args);
  bool Push(const std::string& args);
  bool Screenshot(const std::string& args);
  bool ExpectScene(const std::string& args);
  bool ExpectText(const std::string& args);
  bool ExpectActive(const std::string& args);
  bool PrefInt(const std::string& args);
  bool PrefString(const std::string& args);

  std::ostream& out_;
  int lineNumber_ = 0;
  // Whether `wait` or `frames` ran the clock since the last input: a screenshot
  // then shows transitions where they are, else finished.
  bool clockRanSinceInput_ = false;
};
