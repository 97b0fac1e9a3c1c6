// The script driver's commands (see ScriptDriver.h).
#include "app/ScriptDriver.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <istream>
#include <ostream>
#include <thread>

#include "core/Packages.h"
#include "engine/Cloud.h"
#include "engine/Decimal.h"
#include "engine/Display.h"
#include "engine/Engine.h"
#include "engine/ItemList.h"
#include "engine/PrefStore.h"
#include "engine/Transition.h"
#include "engine/Utf8.h"

namespace {
using nlohmann::json;

// Splits at the first space and leaves the rest untouched, so "expect-text title Hello big world"
// keeps the spaces of its last part. Without a space the second part is empty, and a caller sees a
// missing argument and an empty one alike.
std::pair<std::string, std::string> SplitFirst(const std::string& text) {
  std::size_t space = text.find(' ');
  if (space == std::string::npos) return {text, ""};
  return {text.substr(0, space), text.substr(space + 1)};
}

// Clamped before scaling, so a channel outside 0 to 1 gives 0 or 255 and can't wrap; 0.5 becomes
// 127.5 and rounds to 128.
int Byte(float channel) { return static_cast<int>(std::lround(std::clamp(channel, 0.f, 1.f) * 255)); }

json ColorJson(const engine::Color& c) { return json::array({Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}); }

// The whole text must be the number: "12a" stops before the end and is refused, as are "", "+5"
// and a value that doesn't fit an int.
bool ParseInt(const std::string& text, int& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// JSON text of `value`; bytes that are not UTF-8 are written as U+FFFD.
std::string JsonText(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

bool ParseNumber(const std::string& text, double& out) { return engine::ParseDecimal(text, out); }

enum class LineRead { Line, End, TooLong, Nul };

// One line of the script without its line break, read a byte at a time so that
// input that is not text (no line break for megabytes, NUL bytes) stops at once.
LineRead ReadLine(std::istream& in, std::string& line) {
  line.clear();
  // Reading the buffer directly leaves the stream's own state flags alone, so the end of input is
  // known from the returned value and not from `in`.
  std::streambuf* buffer = in.rdbuf();
  for (;;) {
    const int c = buffer->sbumpc();
    // A last line without a line break still counts as a line; the call after it finds nothing and
    // returns End.
    if (c == std::char_traits<char>::eof()) return line.empty() ? LineRead::End : LineRead::Line;
    if (c == '\n') return LineRead::Line;
    if (c == '\0') return LineRead::Nul;
    // Tested after the line break, so a line of exactly kMaxLineBytes passes and one more byte is
    // too long. The rest of such a line stays unread, which is why Run stops there.
    if (line.size() == ScriptDriver::kMaxLineBytes) return LineRead::TooLong;
    line += static_cast<char>(c);
  }
}

// Visits the objects below `o`, parents before their children, but not `o` itself; a caller that
// wants the starting object adds it, as Dump does.
template <class Visit>
void Walk(const engine::GameObject& o, Visit&& visit) {
  for (const auto& child : o.children()) {
    visit(*child);
    Walk(*child, visit);
  }
}

// An item of a long list that has no card now (its list builds cards near the view
// only) named in `name`, or in a step of its slash path: its list scrolls to it and
// builds it. False when no list has such an item.
bool RevealListItem(const engine::Scene& scene, const std::string& name) {
  // The lists are gathered before one of them is asked to build a card, because a new card changes
  // the tree that Walk is going through.
  std::vector<engine::ItemList*> lists;
  Walk(scene.root(), [&](const engine::GameObject& o) {
    if (auto* items = o.GetComponent<engine::ItemList>(); items && o.activeInHierarchy()) lists.push_back(items);
  });
  // Tries the steps from left to right: "list/Card 7/title" gives "list", "Card 7", "title". `min`
  // turns "no further slash" into the end of the name, and `start` then moves past the size and
  // ends the loop.
  for (std::size_t start = 0; start <= name.size();) {
    const std::size_t slash = std::min(name.find('/', start), name.size());
    const std::string step = name.substr(start, slash - start);
    // The first list that knows the step decides the result; when it can't build the card, no
    // later list or step is tried.
    for (engine::ItemList* items : lists)
      if (const int index = items->IndexNamed(step); index >= 0) return items->Reveal(index) != nullptr;
    start = slash + 1;
  }
  return false;
}

// The commands that press something or deliver a message.
bool IsInput(const std::string& command) {
  // RunCommand finishes running transitions before these commands and clears clockRanSinceInput_.
  // A new command that acts as the player belongs here too, or it would act in the middle of a
  // transition.
  return command == "click" || command == "tap" || command == "key" || command == "back" || command == "push";
}

}  // namespace

std::string ScriptDriver::Unescape(const std::string& text) {
  std::string in = text;
  // Quotes let a text begin or end with spaces, which RunCommand would otherwise trim from the end
  // of the line. The size test keeps a lone quote as it is.
  if (in.size() >= 2 && in.front() == '"' && in.back() == '"') in = in.substr(1, in.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept.
    if (in[i] != '\\' || i + 1 == in.size()) {
      out += in[i];
      continue;
    }
    char c = in[++i];
    switch (c) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'x':
        // Needs two hex digits: \x41 gives "A", and `i` skips both. The result is one byte, not a
        // character, so é is written \xC3\xA9. With fewer digits the \x stays and what follows is
        // read as ordinary text.
        if (i + 2 < in.size() + 0 && std::isxdigit(static_cast<unsigned char>(in[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(in[i + 2]))) {
          out += static_cast<char>(std::stoi(in.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          out += "\\x";
        }
        break;
      // An unknown escape keeps its backslash, so \q stays \q.
      default: out += '\\'; out += c;
    }
  }
  return out;
}

// The same keys are written for any object, with null where it lacks the component, so a reader
// can tell "no label" (null) from an empty label ("").
json ScriptDriver::DescribeObject(const engine::GameObject& o) {
  auto* text = o.GetComponent<engine::Text>();
  auto* image = o.GetComponent<engine::Image>();
  auto* button = o.GetComponent<engine::Button>();
  json d;
  d["path"] = o.Path();
  d["name"] = o.name;
  d["tag"] = o.tag;
  // "active" is the object's own switch, while "visible" also depends on its parents: an active
  // object under an inactive parent has true here and false below.
  d["active"] = o.activeSelf();
  d["visible"] = o.activeInHierarchy();
  d["text"] = text ? json(text->text) : json(nullptr);
  d["pos"] = json::array({o.rect.anchoredPosition.x, o.rect.anchoredPosition.y});
  d["size"] = json::array({o.rect.sizeDelta.x, o.rect.sizeDelta.y});
  d["interactable"] = button ? json(button->interactable) : json(nullptr);
  d["sprite"] = image && !image->sprite.path.empty() ? json(image->sprite.path) : json(nullptr);
  // An object with both an image and a text reports the image's colour and alpha.
  const engine::Color* color = image ? &image->color : text ? &text->color : nullptr;
  d["alpha"] = color ? json(color->a) : json(nullptr);
  d["color"] = color ? ColorJson(*color) : json(nullptr);
  d["actions"] = button ? json(button->ActionLabels()) : json(nullptr);
  return d;
}

// A given root comes first in the result, followed by its subtree. For the whole scene the scene's
// root object is left out, and without a scene the result is empty.
std::vector<json> ScriptDriver::Dump(const engine::GameObject* root) {
  std::vector<json> lines;
  if (!root) {
    engine::Scene* scene = engine::Engine::Get().ActiveScene();
    if (!scene) return lines;
    root = &scene->root();
  } else {
    lines.push_back(DescribeObject(*root));
  }
  Walk(*root, [&](const engine::GameObject& o) { lines.push_back(DescribeObject(o)); });
  return lines;
}

void ScriptDriver::Frames(long long n) {
  // Asks before each step whether the game wants to quit, so a long wait ends early instead of
  // stepping a game that is closing.
  for (long long i = 0; i < n && !engine::Engine::Get().QuitRequested(); ++i) engine::Engine::Get().Step(kFrameSeconds);
}

// Takes no step when nothing is pending and the scene has started, so settling twice doesn't move
// the game's clock. The bound of 60 steps is one second of game time.
void ScriptDriver::Settle() {
  engine::Engine& e = engine::Engine::Get();
  // A scene change takes effect at the end of a frame and the new scene starts on
  // the next one; work handed to the main thread (the boot check's answer) runs
  // at the start of a frame. Bounded, in case a scene keeps reloading itself.
  for (int i = 0; i < 60 && (e.HasPendingWork() || (e.ActiveScene() && !e.SceneStarted())); ++i)
    e.Step(kFrameSeconds);
}

void ScriptDriver::AfterInput() {
  // Input is handled in the next frame (the back key is read there), then any
  // scene change it asked for is carried out.
  Frames(1);
  Settle();
}

// Returns false so that a command can print its reason and fail in one statement. The number is
// the one Run counts; it stays 0 when RunCommand is called without Run.
bool ScriptDriver::Fail(const std::string& message) {
  out_ << "error: line " << lineNumber_ << ": " << message << std::endl;
  return false;
}

engine::GameObject* ScriptDriver::Resolve(const std::string& name, bool mustBeVisible) {
  engine::Scene* scene = engine::Engine::Get().ActiveScene();
  if (!scene) {
    Fail("no scene is loaded");
    return nullptr;
  }
  std::vector<engine::GameObject*> all = scene->FindAll(name);
  const auto shown = [](engine::GameObject* o) { return o->activeInHierarchy(); };
  // A list is scrolled only if no match is shown, so a name already on screen never moves it. The
  // search is repeated because the card did not exist during the first one.
  if (std::none_of(all.begin(), all.end(), shown) && RevealListItem(*scene, name)) all = scene->FindAll(name);
  if (all.empty()) {
    Fail("no object \"" + name + "\" in scene \"" + scene->name() + "\"");
    return nullptr;
  }
  std::vector<engine::GameObject*> visible;
  for (engine::GameObject* o : all)
    if (o->activeInHierarchy()) visible.push_back(o);
  // One visible match wins over hidden ones of the same name: one shown and three hidden "ok"
  // objects resolve to the shown one, while two shown ones are ambiguous.
  if (visible.size() == 1) return visible.front();
  if (visible.empty() && mustBeVisible) {
    Fail("object \"" + name + "\" is not visible");
    return nullptr;
  }
  // Hidden objects get this far only when the caller accepts them, and they too must be unique.
  const std::vector<engine::GameObject*>& candidates = visible.empty() ? all : visible;
  if (candidates.size() == 1) return candidates.front();
  std::string paths;
  for (engine::GameObject* o : candidates) paths += (paths.empty() ? "" : ", ") + o->Path();
  Fail("\"" + name + "\" matches several objects: " + paths);
  return nullptr;
}

bool ScriptDriver::Click(const std::string& args) {
  engine::GameObject* o = Resolve(args, true);
  if (!o) return false;
  auto* button = o->GetComponent<engine::Button>();
  if (!button) return Fail("\"" + o->Path() + "\" has no button");
  if (!button->interactable) return Fail("the button \"" + o->Path() + "\" is not interactable");
  // Calls the button directly without a position, so unlike Tap it doesn't depend on where the
  // button lies. Neither pointer is used after this line, since AfterInput may carry out a scene
  // change.
  engine::RunGuarded([o] { return "a click on \"" + o->Path() + "\""; }, [button] { button->Click(); });
  AfterInput();
  return true;
}

bool ScriptDriver::Tap(const std::string& args) {
  auto [xs, ys] = SplitFirst(args);
  double x = 0, y = 0;
  if (!ParseNumber(xs, x) || !ParseNumber(ys, y)) return Fail("tap needs canvas coordinates X Y");
  // Driver coordinates run from the top-left corner, y down, like a screenshot.
  engine::Vec2 p{static_cast<float>(x), static_cast<float>(engine::kCanvasHeight - y)};
  // Press and release come with no frame between them, so no game time passes while the pointer is
  // down.
  engine::Engine::Get().PointerDown(p);
  engine::Engine::Get().PointerUp(p);
  AfterInput();
  return true;
}

// One key: a named key, or one character arriving as typed text the way the
// window's text input delivers it. The space bar gives both, as in the window.
bool ScriptDriver::Key(const std::string& args) {
  static const std::pair<const char*, engine::Key> kNamed[] = {
      {"space", engine::Key::Space},   {"escape", engine::Key::Escape}, {"return", engine::Key::Return},
      {"backspace", engine::Key::Backspace}, {"left", engine::Key::Left}, {"right", engine::Key::Right},
      {"up", engine::Key::Up},         {"down", engine::Key::Down},     {"tab", engine::Key::Tab},
      {"shift+tab", engine::Key::BackTab}};
  engine::Engine& e = engine::Engine::Get();
  for (const auto& [name, key] : kNamed)
    if (args == name) {
      e.PressKey(key);
      if (key == engine::Key::Space) e.TypeText(" ");
      AfterInput();
      return true;
    }
  const std::u32string typed = engine::DecodeUtf8(args);
  // Counts characters, not bytes: "é" passes, "ab" doesn't. Encoding the result again must give
  // the same bytes, which refuses malformed UTF-8, and control characters below the space are
  // refused too.
  if (typed.size() != 1 || engine::EncodeUtf8(typed) != args || typed[0] < U' ')
    return Fail("key needs one character or a key name (space, escape, return, backspace, left, right, up, down, tab, shift+tab), not \"" +
                args + "\"");
  e.TypeText(args);
  AfterInput();
  return true;
}

bool ScriptDriver::Wait(const std::string& args) {
  double seconds = 0;
  if (!ParseNumber(args, seconds) || seconds < 0 || seconds > kMaxWaitSeconds)
    return Fail("wait needs a number of seconds from 0 to " + std::to_string(static_cast<int>(kMaxWaitSeconds)));
  // Rounded to the nearest frame, as the division may land just beside a whole number: 0.5 s is 30
  // frames, 0.005 s is 0.3 and runs none.
  Frames(std::llround(seconds / kFrameSeconds));
  Settle();
  return true;
}

// Waits on the wall clock (the game's clock stands still) until the workers of the
// package index and of downloads have finished, then runs the work they handed to
// the main thread.
bool ScriptDriver::WaitIdle(const std::string& args) {
  double seconds = 0;
  if (!ParseNumber(args, seconds) || seconds < 0 || seconds > kMaxWaitSeconds)
    return Fail("wait-idle needs a number of seconds from 0 to " + std::to_string(static_cast<int>(kMaxWaitSeconds)));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Pending work is tested before the deadline, so "wait-idle 0" succeeds when nothing is running
  // and otherwise fails at once.
  while (packages::BackgroundWorkPending()) {
    if (std::chrono::steady_clock::now() >= deadline)
      return Fail("background work (the package index or a download) is still running after " + args + " s");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Settle();
  return true;
}

// Runs exactly the frames asked for, unless the game quits, and doesn't settle as Wait does; a
// scene change requested in the last frames may still be under way afterwards.
bool ScriptDriver::RunFrames(const std::string& args) {
  int n = 0;
  if (!ParseInt(args, n) || n < 0 || n > kMaxFrames)
    return Fail("frames needs a whole number from 0 to " + std::to_string(kMaxFrames));
  Frames(n);
  return true;
}

bool ScriptDriver::PrintText(const std::string& args) {
  engine::GameObject* o = Resolve(args, false);
  if (!o) return false;
  auto* text = o->GetComponent<engine::Text>();
  if (!text) return Fail("\"" + o->Path() + "\" is not a text label");
  out_ << text->text << std::endl;
  return true;
}

bool ScriptDriver::PrintDump(const std::string& args) {
  engine::GameObject* root = nullptr;
  // Without a name `root` stays null, which Dump takes as the whole scene. Hidden objects can be
  // named as well.
  if (!args.empty() && !(root = Resolve(args, false))) return false;
  for (const json& line : Dump(root)) out_ << JsonText(line) << '\n';
  out_.flush();
  return true;
}

bool ScriptDriver::Push(const std::string& args) {
  engine::MessageData data;
  std::string rest = args;
  while (!rest.empty()) {
    auto [pair, tail] = SplitFirst(rest);
    rest = tail;
    // Two spaces in a row give an empty part, which is skipped.
    if (pair.empty()) continue;
    std::size_t eq = pair.find('=');
    if (eq == std::string::npos || eq == 0) return Fail("push needs KEY=VALUE pairs, not \"" + pair + "\"");
    // Split at the first "=": "a=b=c" stores "b=c" under "a", and "a=" stores an empty value. A
    // repeated key keeps its last value. Nothing is delivered until the whole line has been read.
    data[pair.substr(0, eq)] = pair.substr(eq + 1);
  }
  if (data.empty()) return Fail("push needs at least one KEY=VALUE");
  engine::Cloud::Push().Deliver(data);
  AfterInput();
  return true;
}

bool ScriptDriver::Screenshot(const std::string& args) {
  if (args.empty()) return Fail("screenshot needs a file name");
  engine::Display* display = engine::GetDisplay();
  if (!display) return Fail("screenshots need the renderer, which is not available");
  engine::Scene* scene = engine::Engine::Get().ActiveScene();
  if (!scene) return Fail("no scene is loaded");
  // After "click" this shows the end of the transition; after "click" and "frames 5" it shows the
  // transition five frames further on. The flag starts false, so a screenshot before any input is
  // finished as well.
  if (!clockRanSinceInput_) engine::FinishAllTransitions();
  std::string error = display->Screenshot(*scene, args, screenshotWidth, screenshotHeight);
  if (!error.empty()) return Fail(error);
  return true;
}

bool ScriptDriver::ExpectScene(const std::string& args) {
  std::string now = engine::Engine::Get().ActiveSceneName();
  if (now != args) return Fail("expected scene \"" + args + "\", the scene is \"" + now + "\"");
  return true;
}

bool ScriptDriver::ExpectText(const std::string& args) {
  auto [name, rest] = SplitFirst(args);
  engine::GameObject* o = Resolve(name, false);
  if (!o) return false;
  auto* text = o->GetComponent<engine::Text>();
  if (!text) return Fail("\"" + o->Path() + "\" is not a text label");
  std::string want = Unescape(rest);
  // Both texts are printed as JSON, so line breaks appear as \n and the error stays on one line.
  if (text->text != want) return Fail("\"" + o->Path() + "\" shows " + JsonText(text->text) + ", expected " + JsonText(want));
  return true;
}

bool ScriptDriver::ExpectActive(const std::string& args) {
  auto [name, flag] = SplitFirst(args);
  if (flag != "true" && flag != "false") return Fail("expect-active needs NAME true|false");
  engine::GameObject* o = Resolve(name, false);
  if (!o) return false;
  bool want = flag == "true";
  // Compares visibility including the parents, so an object switched on under an inactive parent
  // counts as false.
  if (o->activeInHierarchy() != want)
    return Fail("\"" + o->Path() + "\" is " + (o->activeInHierarchy() ? "visible" : "not visible") + ", expected " + flag);
  return true;
}

bool ScriptDriver::PrefInt(const std::string& args) {
  auto [key, value] = SplitFirst(args);
  int n = 0;
  if (key.empty() || !ParseInt(value, n)) return Fail("pref-int needs KEY N");
  engine::Prefs().SetInt(key, n);
  // Committed at once, without waiting for the commit at the end of Run.
  engine::Prefs().Commit();
  return true;
}

bool ScriptDriver::PrefString(const std::string& args) {
  auto [key, value] = SplitFirst(args);
  if (key.empty()) return Fail("pref-string needs KEY TEXT");
  engine::Prefs().SetString(key, Unescape(value));
  engine::Prefs().Commit();
  return true;
}

bool ScriptDriver::RunCommand(const std::string& raw) {
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  std::size_t start = line.find_first_not_of(' ');
  // Blank lines and lines starting with # succeed without touching the game or the flag below.
  if (start == std::string::npos || line[start] == '#') return true;
  line = line.substr(start);
  auto [command, args] = SplitFirst(line);
  engine::Engine& e = engine::Engine::Get();
  // A script acts as a player who lets the motion of the last change end first.
  if (IsInput(command)) {
    engine::FinishAllTransitions();
    clockRanSinceInput_ = false;
  }
  // Set before the command runs. "wait-idle" isn't included, although settling may step a few
  // frames.
  if (command == "wait" || command == "frames") clockRanSinceInput_ = true;
  bool ok = true;
  if (command == "click") ok = Click(args);
  else if (command == "tap") ok = Tap(args);
  else if (command == "key") ok = Key(args);
  else if (command == "back") {
    e.PressBack();
    AfterInput();
  } else if (command == "wait") ok = Wait(args);
  else if (command == "wait-idle") ok = WaitIdle(args);
  else if (command == "frames") ok = RunFrames(args);
  else if (command == "scene") out_ << e.ActiveSceneName() << std::endl;
  else if (command == "text") ok = PrintText(args);
  else if (command == "dump") ok = PrintDump(args);
  else if (command == "focus") {
    // Without a focused button an empty line is still printed, so a program reading the pipe gets
    // its one line of answer.
    if (engine::GameObject* focused = e.FocusedButton()) out_ << focused->Path();
    out_ << std::endl;
  }  else if (command == "prefs") out_ << JsonText(engine::Prefs().Dump()) << std::endl;
  else if (command == "push") ok = Push(args);
  else if (command == "screenshot") ok = Screenshot(args);
  else if (command == "expect-scene") ok = ExpectScene(args);
  else if (command == "expect-text") ok = ExpectText(args);
  else if (command == "expect-active") ok = ExpectActive(args);
  else if (command == "pref-int") ok = PrefInt(args);
  else if (command == "pref-string") ok = PrefString(args);
  else if (command == "echo") out_ << args << std::endl;
  else ok = Fail("unknown command \"" + command + "\"");
  out_.flush();
  return ok;
}

int ScriptDriver::Run(std::istream& in) {
  std::string line;
  int status = 0;
  // The status is tested before reading, so nothing after a failed line is taken from the input.
  for (LineRead read; status == 0 && (read = ReadLine(in, line)) != LineRead::End;) {
    // Blank and comment lines count too, so the number in an error is that of the line in the
    // script.
    ++lineNumber_;
    if (read != LineRead::Line) {
      Fail(read == LineRead::Nul ? "the line holds a NUL byte; the script is not text"
                                 : "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes; the script is not text");
      status = 2;
    } else if (!RunCommand(line))
      status = 1;
    else if (engine::Engine::Get().QuitRequested())
      break;
  }
  // Reached however the loop ended: end of input, a failure or the game quitting, which leaves the
  // status at 0.
  engine::Prefs().Commit();
  return status;
}
