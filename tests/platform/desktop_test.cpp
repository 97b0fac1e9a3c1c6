// The desktop services: cloud check, JSON-lines analytics, the inbox push channel
// and its command, the address opener, system language and the service hooks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/desktop/DesktopCloud.h"
#include "platform/desktop/DesktopServices.h"
#include "platform/desktop/PushCommand.h"
#include "platform/desktop/PushInbox.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that is missing or cannot be opened reads as an empty string instead of failing.
// RecordedArguments depends on this, since it polls a file the opener may not have created yet.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A final newline ends the last line and adds no empty one: "a\nb\n" gives two lines. Blank lines
// in between are kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// caller's next step. An existing file is replaced, and the parent folder must already exist.
void WriteFile(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Directory iteration has no fixed order, so the names are sorted to let tests compare them with a
// literal list. Hidden names are included, and a missing folder throws.
std::vector<std::string> FileNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Sets (or unsets, with nullopt) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before the variable changes, because the pointer from getenv may not
    // survive a setenv.
    if (const char* old = std::getenv(name)) old_ = old;
    // An empty string and nullopt are different requests: "" leaves the variable set but empty,
    // nullopt removes it.
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  // Objects for the same variable must end in reverse order of creation, which scopes give for
  // free. Each then puts back what it found, so a nested PATH returns to the fixture's PATH first.
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Holds the caller's pointer, not a copy, so the name must outlive the object; the callers pass
  // string literals.
  const char* name_;
  // Empty means the variable did not exist before, which the destructor restores by unsetting it.
  std::optional<std::string> old_;
};

// Gives each test a fresh temporary folder, a reset engine and a log captured in log_. Fixtures
// that derive from it must call its SetUp first, because they build on dir_, and its TearDown
// last, because it deletes that folder.
class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/motmot-desktop-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    engine::Engine::Get().Reset();
    // The sink captures this fixture, so TearDown has to put the previous one back before the
    // fixture is destroyed.
    previousSink_ = engine::SetLogSink([this](std::string_view line) { log_.emplace_back(line); });
  }
  void TearDown() override {
    // The engine is reset while the capturing sink is still installed, and the folder goes last,
    // after the engine has let go of its work.
    engine::Engine::Get().Reset();
    engine::SetLogSink(previousSink_);
    fs::remove_all(dir_);
  }

  // Advances the engine by one sixtieth of a second on the calling thread. Results the services
  // queue for the main thread arrive during this call, so a test decides exactly when they may
  // appear.
  static void Frame() { engine::Engine::Get().Step(1.0 / 60); }

  // Runs frames until `done` holds (true) or a few seconds pass (false).
  static bool FramesUntil(const std::function<bool()>& done) {
    // The limit is measured in real time, because the work waited for happens in other threads or
    // processes. The condition is checked after each frame, so at least one frame runs even if it
    // already held.
    for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;) {
      Frame();
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  // Like FramesUntil but without running frames, so whatever is waited for must come from another
  // thread or process. Push tests use it to see the inbox emptied while the delivery is still
  // pending.
  static bool WaitUntil(const std::function<bool()>& done) {
    for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;) {
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  // Searches the lines captured since SetUp, or since the test last cleared log_.
  bool Logged(const std::string& part) const {
    return std::any_of(log_.begin(), log_.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }

  fs::path dir_;
  std::vector<std::string> log_;
  engine::LogSink previousSink_;
};

// ---- cloud check ----

TEST_F(DesktopTest, CloudCheckNeedsAWritableDataDirectoryAndTheSwitch) {
  // A plain file stands where a parent folder is needed, so "file/data" cannot be created whoever
  // runs the test. Removing permission bits would not stop a superuser.
  WriteFile(dir_ / "file", "x");
  struct Case {
    fs::path dataDir;
    bool enabled;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {dir_, true, "available"},
      {dir_, false, "unavailable-disabled"},
      {dir_ / "file" / "data", true, "unavailable-permission"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataDir.string());
    desktop::DesktopCloudPlatform platform(c.dataDir, c.enabled);
    std::string status;
    // The callback writes to a local of this loop pass, so the Frame below must run it before the
    // pass ends.
    platform.CheckDependencies([&](const std::string& s) { status = s; });
    EXPECT_EQ(status, "") << "reported on the main thread, at the next frame";
    Frame();
    EXPECT_EQ(status, c.expected);
  }
  EXPECT_EQ(FileNames(dir_), std::vector<std::string>{"file"}) << "the probe leaves nothing behind";
}

TEST_F(DesktopTest, CloudFixCreatesAMissingDataDirectory) {
  const fs::path dataDir = dir_ / "new" / "motmot";
  desktop::DesktopCloudPlatform platform(dataDir, true);
  std::vector<std::string> steps;
  // Three requests are queued before a single frame. The expected list shows that they report in
  // the order they were made, and that the first check neither creates the folder nor sees the
  // later fix.
  platform.CheckDependencies([&](const std::string& s) { steps.push_back(s); });
  platform.FixDependencies([&] { steps.push_back("fixed"); });
  platform.CheckDependencies([&](const std::string& s) { steps.push_back(s); });
  Frame();
  EXPECT_EQ(steps, (std::vector<std::string>{"unavailable-permission", "fixed", "available"}));
}

// ---- analytics ----

TEST_F(DesktopTest, AnalyticsAppendsOneJsonObjectPerLine) {
  const fs::path file = dir_ / "analytics.jsonl";
  // The literal is split after \xa7 because a hex escape takes every hex digit that follows, and
  // the "a" of "ais" would be read as part of it. The text mixes quotes, a newline, a backslash, a
  // tab and a control character with UTF-8.
  const std::string awkward = "Motmot \"fran\xc3\xa7" "ais\"\n\\ \t\x01 end";
  {
    // This object is destroyed before another opens the same file, so the later event shows that a
    // new start appends and does not truncate.
    desktop::JsonLinesAnalytics analytics(file);
    analytics.LogEvent("sceneStart");
    analytics.LogEvent("actionRate", "button", "yes");
    analytics.LogEvent("openedPrize", "facebook", 1);
    analytics.SetUserProperty("appName", awkward);
    analytics.SetCurrentScreen("LearnPremium", "MyScreens");
  }
  desktop::JsonLinesAnalytics later(file);
  later.LogEvent(std::string("broken\xff"));

  const std::vector<std::string> lines = Lines(ReadFile(file));
  // Five calls in the first scope and one after it make six. A raw newline from the awkward value
  // would split its record and raise the count.
  ASSERT_EQ(lines.size(), 6u);
  std::vector<nlohmann::json> records;
  for (const std::string& line : lines) {
    // With exceptions switched off, a parse error gives a discarded value, which the next line can
    // report together with the offending text.
    auto record = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(record.is_discarded()) << line;
    EXPECT_THAT(record.value("time", ""), testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[.][0-9]{3}Z"));
    records.push_back(record);
  }
  // Comparing the whole object also rules out extra fields, such as an empty parameter. The time
  // varies, so it is taken from the record itself after its format was checked above.
  EXPECT_EQ(records[0], nlohmann::json({{"time", records[0]["time"]}, {"kind", "event"}, {"name", "sceneStart"}}));
  EXPECT_EQ(records[1]["parameter"], "button");
  EXPECT_EQ(records[1]["value"], "yes");
  EXPECT_EQ(records[2]["value"], 1) << "an int parameter stays a number";
  EXPECT_EQ(records[3]["kind"], "property");
  EXPECT_EQ(records[3]["value"], awkward) << "escaped, not altered";
  EXPECT_EQ(records[4]["kind"], "screen");
  EXPECT_EQ(records[4]["name"], "LearnPremium");
  EXPECT_EQ(records[4]["class"], "MyScreens");
  EXPECT_EQ(records[5]["name"], "broken\xef\xbf\xbd") << "bytes that are not UTF-8 become U+FFFD";
}

TEST_F(DesktopTest, AnalyticsThatCannotWriteLogsOnceAndGoesOn) {
  WriteFile(dir_ / "file", "x");
  // The parent of the log path is a plain file, so opening it must fail. Two calls follow and a
  // single log line is expected, so the second failure stays silent.
  desktop::JsonLinesAnalytics analytics(dir_ / "file" / "analytics.jsonl");
  analytics.LogEvent("sceneStart");
  analytics.SetUserProperty("totalCoins", "20");
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("cannot write"), std::string::npos);
}

// ---- push messages ----

// The inbox is watched, not looked into at intervals: with an hour between looks,
// every message below arrives only because the watcher is woken by the file.
constexpr auto kNoPolling = std::chrono::milliseconds(std::chrono::hours(1));

class PushTest : public DesktopTest {
 protected:
  // The base runs first because the inbox lives under dir_. The handlers are set here, so the
  // installation token is already on its way when a test body starts.
  void SetUp() override {
    DesktopTest::SetUp();
    push_ = std::make_unique<desktop::InboxPushMessaging>(dir_, kNoPolling);
    push_->SetHandlers([this](const std::string& token) { tokens_.push_back(token); },
                       [this](const engine::MessageData& data) {
                         messages_.push_back(data);
                         // The thread is recorded beside each message, so a test can show that
                         // delivery happened on the thread that runs the frames and not on the
                         // watcher's.
                         threads_.push_back(std::this_thread::get_id());
                       });
  }
  void TearDown() override {
    // The messaging object goes before the base deletes the folder it watches and before the
    // vectors its handlers write to.
    push_.reset();
    DesktopTest::TearDown();
  }

  // The callback refers to a local, so the Frame has to run it before this returns. That frame
  // also delivers other queued results, such as the first token.
  void Subscribe(const std::string& topic) {
    std::optional<bool> ok;
    push_->Subscribe(topic, [&](bool result) { ok = result; });
    Frame();
    ASSERT_EQ(ok, true);
  }

  fs::path Inbox() const { return desktop::InboxDirectory(dir_); }
  // Counts hidden files too, so it stays false while a temporary file lies in the inbox.
  bool InboxEmpty() const { return fs::is_empty(Inbox()); }

  // Puts a message file into the inbox whole, as a sender does (a hidden file
  // renamed into place), so the watcher never reads it half written.
  void Drop(const std::string& name, const std::string& text) const {
    // The hidden file is in the inbox itself, so the rename stays within one file system and the
    // final name appears in one step.
    const fs::path hidden = Inbox() / ("." + name + ".tmp");
    WriteFile(hidden, text);
    fs::rename(hidden, Inbox() / name);
  }

  std::unique_ptr<desktop::InboxPushMessaging> push_;
  std::vector<std::string> tokens_;
  // Messages in order of delivery; threads_ gets one entry for each of them.
  std::vector<engine::MessageData> messages_;
  std::vector<std::thread::id> threads_;
};

TEST_F(PushTest, SubscribedMessageReachesTheHandlerOnTheMainThread) {
  Subscribe("freecoins");
  std::ostringstream out, err;
  // The command runs in this process but reaches the messaging object through the folder alone, so
  // this covers the path from arguments to inbox file, watcher and handler.
  ASSERT_EQ(desktop::RunPushCommand(dir_, {"--topic", "freecoins", "freecoins=50"}, out, err), 0) << err.str();

  ASSERT_TRUE(WaitUntil([&] { return InboxEmpty(); })) << "the watcher takes the file";
  // The file can vanish before the watcher has finished with its message, so a short pause gives a
  // wrong early delivery time to show up.
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(messages_.empty()) << "nothing is delivered outside a frame";
  ASSERT_TRUE(FramesUntil([&] { return !messages_.empty(); }));
  EXPECT_EQ(messages_, (std::vector<engine::MessageData>{{{"freecoins", "50"}}}));
  // A list with exactly one id proves both the thread and that the message came once.
  EXPECT_EQ(threads_, std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST_F(PushTest, MessagesForOtherTopicsAreDropped) {
  Subscribe("freecoins");
  Drop("a.json", R"({"topic":"news","data":{"freecoins":"1"}})");
  // Waiting for the first file to go keeps the two messages in order, so once the second has
  // arrived the first has already been decided on.
  ASSERT_TRUE(WaitUntil([&] { return InboxEmpty(); }));
  Drop("b.json", R"({"topic":"freecoins","data":{"freecoins":"2"}})");
  ASSERT_TRUE(FramesUntil([&] { return !messages_.empty(); }));
  // One more frame would bring out a late delivery of the dropped message.
  Frame();
  EXPECT_EQ(messages_, (std::vector<engine::MessageData>{{{"freecoins", "2"}}}));
  EXPECT_TRUE(Logged("\"news\" dropped"));
}

TEST_F(PushTest, MessageArrivingAfterUnsubscribingIsDropped) {
  Subscribe("freecoins");
  Drop("a.json", R"({"topic":"freecoins","data":{"freecoins":"1"}})");
  ASSERT_TRUE(WaitUntil([&] { return InboxEmpty(); }));
  // The file has been taken but no frame has run, so the message is between watcher and handler.
  // The subscription as it stands at delivery has to count, not the one at the time the file
  // landed.
  push_->Unsubscribe("freecoins", nullptr);
  std::this_thread::sleep_for(50ms);
  Frame();
  Frame();
  EXPECT_TRUE(messages_.empty());
}

TEST_F(PushTest, MalformedFilesAreLoggedAndRemoved) {
  Subscribe("freecoins");
  // A well-formed message for the subscribed topic, so if the link made below were followed, it
  // would show up as a delivery.
  const fs::path outside = dir_ / "outside.json";
  WriteFile(outside, R"({"topic":"freecoins","data":{"freecoins":"9"}})");
  // Each entry breaks one rule: the value 50 is a number where a string is required, and the large
  // file is one byte over the limit. The last needs its length spelled out because it holds a zero
  // byte: 46 bytes of valid JSON, the zero and 5 more make 52. Reading it as a C string would
  // wrongly find a complete message.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"bad-text.json", "{not json"},
      {"bad-array.json", "[1,2]"},
      {"bad-number.json", R"({"topic":"freecoins","data":{"freecoins":50}})"},
      {"bad-no-topic.json", R"({"data":{"freecoins":"50"}})"},
      {"bad-topic.json", R"({"topic":"free coins","data":{"freecoins":"50"}})"},
      {"bad-empty-key.json", R"({"topic":"freecoins","data":{"":"50"}})"},
      {"bad-utf8.json", "{\"topic\":\"freecoins\",\"data\":{\"freecoins\":\"\xff\"}}"},
      {"bad-huge.json", std::string(desktop::kMaxPushMessageBytes + 1, ' ')},
      {"bad-nul.json", std::string("{\"topic\":\"freecoins\",\"data\":{\"freecoins\":\"5\"}}\0{\"x\":", 52)},
  };
  for (const auto& [name, text] : files) Drop(name, text);
  fs::create_symlink(outside, Inbox() / "bad-link.json");
  // A hidden name marks a file still being written, so it must be neither read nor removed.
  WriteFile(Inbox() / ".being-written.tmp", "{");

  // Exact equality covers both halves: the nine files and the link are gone, and the hidden file
  // is still there.
  ASSERT_TRUE(WaitUntil([&] { return FileNames(Inbox()) == std::vector<std::string>{".being-written.tmp"}; }));
  std::this_thread::sleep_for(50ms);
  Frame();
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(fs::exists(outside)) << "a link is removed, not what it points to";
  for (const auto& [name, text] : files) EXPECT_TRUE(Logged("malformed message " + name)) << name;
  EXPECT_TRUE(Logged("malformed message bad-link.json"));
}

TEST_F(PushTest, MessageTakenBeforeDestructionIsNotDeliveredAfterIt) {
  Subscribe("freecoins");
  Drop("a.json", R"({"topic":"freecoins","data":{"freecoins":"1"}})");
  ASSERT_TRUE(WaitUntil([&] { return InboxEmpty(); }));
  std::this_thread::sleep_for(50ms);
  // The message was taken from the inbox but no frame has delivered it. The next frame must not
  // call a handler through the destroyed object.
  push_.reset();
  Frame();
  EXPECT_TRUE(messages_.empty());
}

TEST_F(PushTest, InstallationTokenIsKeptAndDeliveredOnSetHandlers) {
  // SetHandlers ran in SetUp, yet the token is not handed over inside that call; it comes with the
  // next frame.
  EXPECT_TRUE(tokens_.empty());
  Frame();
  ASSERT_EQ(tokens_.size(), 1u);
  EXPECT_THAT(tokens_[0], testing::MatchesRegex("[0-9a-f]{32}"));

  // A second object on the same folder finds the stored token, while one on another folder makes
  // its own, so the token belongs to the data folder.
  desktop::InboxPushMessaging again(dir_, kNoPolling);
  EXPECT_EQ(again.Token(), tokens_[0]);
  const fs::path otherDir = dir_ / "other";
  fs::create_directories(otherDir);
  desktop::InboxPushMessaging other(otherDir, kNoPolling);
  EXPECT_NE(other.Token(), tokens_[0]);
}

TEST_F(PushTest, SubscriptionsAreKeptForTheNextStart) {
  Subscribe("freecoins");
  Subscribe("news");
  push_->Unsubscribe("news", nullptr);
  // Read back from disk while the object is still alive, so the list is saved with each change and
  // not at shutdown.
  EXPECT_EQ(desktop::ReadSubscribedTopics(dir_), std::set<std::string>{"freecoins"});

  // The first object must be gone before the message is written, or its watcher could take the
  // file meant for the restarted one.
  push_.reset();
  desktop::InboxPushMessaging restarted(dir_, kNoPolling);
  std::vector<engine::MessageData> received;
  // No token handler is given, and no topic is subscribed here: the message passes on the stored
  // subscription alone.
  restarted.SetHandlers(nullptr, [&](const engine::MessageData& data) { received.push_back(data); });
  WriteFile(desktop::InboxDirectory(dir_) / "a.json", R"({"topic":"freecoins","data":{"freecoins":"3"}})");
  ASSERT_TRUE(FramesUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received[0].at("freecoins"), "3");
}

TEST_F(PushTest, DriverDeliveryNeedsNoTopic) {
  // Neither a subscription nor a frame precedes the check, so Deliver calls the handler directly.
  push_->Deliver({{"freecoins", "5"}});
  EXPECT_EQ(messages_, (std::vector<engine::MessageData>{{{"freecoins", "5"}}}));
}

TEST_F(PushTest, InvalidTopicIsRefused) {
  std::optional<bool> ok;
  // The space makes the topic invalid. The refusal still comes through the callback at the next
  // frame, and nothing is stored.
  push_->Subscribe("free coins", [&](bool result) { ok = result; });
  Frame();
  EXPECT_EQ(ok, false);
  EXPECT_EQ(desktop::ReadSubscribedTopics(dir_), std::set<std::string>{});
}

// A Wait() on another thread, and whether it returned within `limit`.
bool ReturnsWithin(desktop::InboxWatch& watch, std::chrono::milliseconds limit, bool* result = nullptr) {
  // launch::async forces a real thread. A deferred task would not start until get(), and wait_for
  // would never report it ready.
  auto waiting = std::async(std::launch::async, [&] { return watch.Wait(); });
  if (waiting.wait_for(limit) != std::future_status::ready) return false;
  bool value = waiting.get();
  if (result) *result = value;
  return true;
}

TEST_F(DesktopTest, InboxWatchWakesForFilesAndStops) {
  fs::path folder = dir_ / "watched";
  fs::create_directories(folder);
  desktop::InboxWatch watch(folder, kNoPolling);
  ASSERT_TRUE(watch.Watching());
  auto waiting = std::async(std::launch::async, [&] { return watch.Wait(); });
  // Shows that Wait blocks on a quiet folder, so the wake after the rename can be put down to the
  // file.
  EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout) << "nothing landed yet";
  // Written outside the watched folder and then renamed in, so the watch sees one arrival of a
  // complete file.
  WriteFile(dir_ / "message.json", "{}");
  fs::rename(dir_ / "message.json", folder / "message.json");
  ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready) << "a file moved in wakes the watch";
  EXPECT_TRUE(waiting.get());

  // The second Wait blocks again, so the earlier arrival was used up by the first. Wait returns
  // true when there is reason to look and false once stopped.
  auto stopped = std::async(std::launch::async, [&] { return watch.Wait(); });
  EXPECT_EQ(stopped.wait_for(100ms), std::future_status::timeout);
  watch.Stop();
  ASSERT_EQ(stopped.wait_for(5s), std::future_status::ready) << "Stop ends a Wait";
  EXPECT_FALSE(stopped.get());
}

TEST_F(DesktopTest, InboxWatchLooksAtIntervalsUntilTheFolderExists) {
  fs::path folder = dir_ / "later";
  // With no folder to watch, the short interval is what ends a Wait, and it still returns true so
  // that the caller looks.
  desktop::InboxWatch watch(folder, 20ms);
  EXPECT_FALSE(watch.Watching());
  bool result = false;
  ASSERT_TRUE(ReturnsWithin(watch, 5s, &result)) << "without a folder the watch wakes at the interval";
  EXPECT_TRUE(result);
  fs::create_directories(folder);
  ASSERT_TRUE(ReturnsWithin(watch, 5s, &result)) << "once the folder is there, a look to catch up";
  EXPECT_TRUE(watch.Watching());
  fs::remove_all(folder);
  ASSERT_TRUE(ReturnsWithin(watch, 5s)) << "the folder going away wakes the watch";
  EXPECT_FALSE(watch.Watching());
}

// ---- push command ----

class PushCommandTest : public DesktopTest {
 protected:
  int Run(const std::vector<std::string>& args) {
    // Both streams are emptied first, so the text checked after a call belongs to that run.
    out_.str("");
    err_.str("");
    return desktop::RunPushCommand(dir_, args, out_, err_);
  }
  // Stores the topics directly, so the command is tested with no messaging object running.
  void SubscribeTo(const std::set<std::string>& topics) {
    std::string error;
    ASSERT_TRUE(desktop::WriteSubscribedTopics(dir_, topics, error)) << error;
  }
  std::vector<std::string> InboxFiles() const {
    // Nothing may have created the inbox yet, and listing a missing folder would throw, so that
    // case counts as no files.
    const fs::path inbox = desktop::InboxDirectory(dir_);
    return fs::exists(inbox) ? FileNames(inbox) : std::vector<std::string>{};
  }
  std::ostringstream out_, err_;
};

TEST_F(PushCommandTest, BadArgumentsExitWithStatus2) {
  // With the topic subscribed, a refusal can come from the arguments alone; a missing subscription
  // would give status 1 instead of 2.
  SubscribeTo({"freecoins"});
  // Every case differs from a good call in its arguments. In the last one the value alone is as
  // long as a whole message may be, so the JSON around it takes it over the limit.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--topic"},
      {"--topic", "freecoins"},
      {"freecoins=50"},
      {"--topic", "free coins", "freecoins=50"},
      {"--topic", "", "freecoins=50"},
      {"--topic", "freecoins", "--topic", "freecoins", "freecoins=50"},
      {"--topic", "freecoins", "freecoins"},
      {"--topic", "freecoins", "=50"},
      {"--topic", "freecoins", "freecoins=1", "freecoins=2"},
      {"--topic", "freecoins", "--force", "freecoins=50"},
      {"--topic", "freecoins", "freecoins=\xff"},
      {"--topic", "freecoins", "freecoins=" + std::string(desktop::kMaxPushMessageBytes, '9')},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += "[" + a.substr(0, 40) + "]";
    SCOPED_TRACE(shown);
    EXPECT_EQ(Run(args), 2);
    EXPECT_NE(err_.str().find("motmot push: "), std::string::npos);
    EXPECT_TRUE(out_.str().empty());
  }
  EXPECT_TRUE(InboxFiles().empty());
}

TEST_F(PushCommandTest, NotSubscribedIsNotDelivered) {
  EXPECT_EQ(Run({"--topic", "freecoins", "freecoins=50"}), 1) << "no subscriptions at all";
  SubscribeTo({"news"});
  EXPECT_EQ(Run({"--topic", "freecoins", "freecoins=50"}), 1);
  EXPECT_NE(err_.str().find("not subscribed"), std::string::npos);
  // A topics file that cannot be parsed is told apart from a topic that is absent: same status,
  // different message.
  WriteFile(desktop::TopicsFile(dir_), "{broken");
  EXPECT_EQ(Run({"--topic", "freecoins", "freecoins=50"}), 1);
  EXPECT_NE(err_.str().find("cannot read"), std::string::npos);
  EXPECT_TRUE(InboxFiles().empty());
}

TEST_F(PushCommandTest, SubscribedMessageIsWrittenWholeIntoTheInbox) {
  SubscribeTo({"freecoins"});
  // The second pair holds two equals signs and is split at the first, giving the key "note" and
  // the value "a=b c".
  ASSERT_EQ(Run({"--topic", "freecoins", "freecoins=50", "note=a=b c"}), 0) << err_.str();
  EXPECT_NE(out_.str().find("delivered"), std::string::npos);

  const std::vector<std::string> files = InboxFiles();
  ASSERT_EQ(files.size(), 1u) << "no temporary file is left behind";
  EXPECT_THAT(files[0], testing::MatchesRegex("msg-[0-9]{20}-[0-9a-f]{8}[.]json"));
  // Read back with the inbox reader's own parser, so writer and reader are held to the same
  // format.
  auto message = desktop::ParsePushMessage(ReadFile(desktop::InboxDirectory(dir_) / files[0]));
  ASSERT_TRUE(message);
  EXPECT_EQ(message->topic, "freecoins");
  EXPECT_EQ(message->data, (engine::MessageData{{"freecoins", "50"}, {"note", "a=b c"}}));
}

// ---- opener ----

class OpenerTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    bin_ = dir_ / "bin";
    record_ = dir_ / "opened.txt";
    fs::create_directories(bin_);
    WriteOpener(bin_, 0);
    path_.emplace("PATH", bin_.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
  }
  void TearDown() override {
    path_.reset();
    DesktopTest::TearDown();
  }

  // A stand-in opener that records its arguments, one a line, between a count and "end".
  void WriteOpener(const fs::path& binDir, int exitStatus) {
    const fs::path script = binDir / "xdg-open";
    // The whole block is appended to the record. One address gives the lines "argc=1", the address
    // and "end"; the closing line tells the reader that the run is complete.
    WriteFile(script, "#!/bin/sh\n{ echo \"argc=$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo end; } >> '" +
                          record_.string() + "'\nexit " + std::to_string(exitStatus) + "\n");
    fs::permissions(script, fs::perms::owner_all);
  }

  // The arguments of the next recorded opener run.
  std::vector<std::string> RecordedArguments() {
    // The opener is a separate process, so its record appears some time after OpenURL returns; a
    // missing or half-written record does not end in "end".
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(record_).ends_with("end\n"); }));
    std::vector<std::string> lines = Lines(ReadFile(record_));
    // The script appends, so the record is removed to let the next run start from nothing.
    fs::remove(record_);
    if (lines.size() < 2) return lines;
    // Two of the lines are the count and "end": three lines mean one argument. An address split
    // into two arguments fails here.
    EXPECT_EQ(lines.front(), "argc=" + std::to_string(lines.size() - 2));
    return {lines.begin() + 1, lines.end() - 1};
  }

  fs::path bin_;
  fs::path record_;
  std::optional<ScopedEnv> path_;
};

TEST_F(OpenerTest, HostileAddressesReachTheOpenerVerbatimOrNotAtAll) {
  // The commands hidden in the addresses would create marker1 to marker6 if a shell ever
  // interpreted them, so a file by one of these names proves that it happened.
  const std::string m = (dir_ / "marker").string();
  const std::vector<std::string> refused = {
      "$(touch " + m + "1)",
      "\"; rm -rf ~; \"",
      "--help",
      "-https://example.com",
      "file:///etc/passwd",
      "`touch " + m + "2`",
      "javascript:alert(1)",
      "https://example.com/a b",
      "https://example.com/a\nb",
      "https://example.com/\x7f",
      "https://",
      "http:///etc/passwd",
      "market://details?id=com.x;touch${IFS}" + m + "3",
      "market://details?id=",
  };
  desktop::DesktopServices services;
  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(services.OpenURL(url));
  }
  EXPECT_EQ(log_.size(), refused.size()) << "one line per refusal";
  EXPECT_FALSE(fs::exists(record_)) << "the opener never ran";

  // These are acceptable addresses despite their shell characters, and must arrive unchanged.
  // ${IFS} stands in for a blank because a real space would have the address refused.
  const std::vector<std::string> verbatim = {
      "https://example.com/$(touch${IFS}" + m + "4)",
      "https://example.com/`touch${IFS}" + m + "5`",
      "https://example.com/\";touch${IFS}" + m + "6;\"",
      "https://example.com/'$HOME'|&;<>*?",
      "HTTPS://EXAMPLE.COM/caf\xc3\xa9",
  };
  for (const std::string& url : verbatim) {
    SCOPED_TRACE(url);
    ASSERT_TRUE(services.OpenURL(url));
    EXPECT_EQ(RecordedArguments(), std::vector<std::string>{url});
  }
  for (int i = 1; i <= 6; ++i) EXPECT_FALSE(fs::exists(m + std::to_string(i))) << "marker " << i;
}

TEST_F(OpenerTest, GoodAddressesAreOpenedAsOneArgument) {
  desktop::DesktopServices services;
  ASSERT_TRUE(services.OpenURL("https://example.com/path?q=1&r=2#top"));
  EXPECT_EQ(RecordedArguments(), std::vector<std::string>{"https://example.com/path?q=1&r=2#top"});
  ASSERT_TRUE(services.OpenURL("market://details?id=com.motmot.french_11"));
  // The store address is rewritten to its web page, keeping the package id.
  EXPECT_EQ(RecordedArguments(),
            std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.motmot.french_11"});
  Frame();
  EXPECT_TRUE(log_.empty());
}

TEST_F(OpenerTest, MissingOrFailingOpenerIsLogged) {
  desktop::DesktopServices services;
  const fs::path failing = dir_ / "failing";
  fs::create_directories(failing);
  WriteOpener(failing, 3);
  {
    ScopedEnv path("PATH", failing.string());
    // True means the opener was started; its exit status 3 is noticed later, while frames run, and
    // ends up in the log.
    ASSERT_TRUE(services.OpenURL("https://example.com/"));
    EXPECT_EQ(RecordedArguments(), std::vector<std::string>{"https://example.com/"});
    EXPECT_TRUE(FramesUntil([&] { return Logged("xdg-open failed"); }));
  }
  const fs::path empty = dir_ / "empty";
  fs::create_directories(empty);
  ScopedEnv path("PATH", empty.string());
  log_.clear();
  // With nothing to start, the failure is known at once, so the call itself returns false.
  EXPECT_FALSE(services.OpenURL("https://example.com/"));
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("cannot start xdg-open"), std::string::npos);
}

// The outcome of each address: opened when the opener ends well or is still running
// (a browser it runs in the foreground) after two seconds; not opened when it fails,
// is missing, or the address is refused.
TEST_F(OpenerTest, TheOutcomeSaysWhetherThePageWasOpened) {
  const fs::path failing = dir_ / "failing", slow = dir_ / "slow", empty = dir_ / "empty";
  fs::create_directories(failing);
  fs::create_directories(slow);
  fs::create_directories(empty);
  WriteOpener(failing, 3);
  // The sleep outlasts the two-second limit, and its full path is needed because PATH holds just
  // this folder.
  WriteFile(slow / "xdg-open", "#!/bin/sh\nexec /bin/sleep 5\n");
  fs::permissions(slow / "xdg-open", fs::perms::owner_all);
  struct Case {
    const char* what;
    fs::path path;
    const char* url;
    bool opened;
  } cases[] = {
      {"ends well", bin_, "https://example.com/", true},
      {"fails", failing, "https://example.com/", false},
      {"still runs", slow, "https://example.com/", true},
      {"is missing", empty, "https://example.com/", false},
      {"refused address", bin_, "file:///etc/passwd", false},
  };
  desktop::DesktopServices services;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv path("PATH", c.path.string());
    // A list instead of a flag, so that a callback called twice would also fail the comparison.
    std::vector<bool> told;
    services.OpenURL(c.url, [&told](bool opened) { told.push_back(opened); });
    EXPECT_TRUE(FramesUntil([&] { return !told.empty(); }));
    EXPECT_EQ(told, std::vector<bool>{c.opened});
  }
}

// What the opener writes never reaches the game's output: standard output goes to
// the null device, each line of its errors into the game's log.
TEST_F(OpenerTest, TheOpenersOutputStaysOutOfTheGamesOutput) {
  const fs::path script = bin_ / "xdg-open";
  // One line goes to standard output; the errors are two lines and a blank one, and the blank one
  // is expected to leave no log entry.
  WriteFile(script, "#!/bin/sh\necho 'opener output'\necho 'www-browser: not found' >&2\n"
                    "printf 'no method available\\n\\n' >&2\nexit 3\n");
  fs::permissions(script, fs::perms::owner_all);
  desktop::DesktopServices services;
  // The capture redirects the file descriptors themselves, so output from a child process that
  // inherited them would be caught too.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(services.OpenURL("https://example.com/"));
  const bool logged = FramesUntil([&] { return Logged("xdg-open failed"); });
  // Both captures are ended before the assertion, which could otherwise return early and leave the
  // output redirected.
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(logged);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_EQ(log_, (std::vector<std::string>{"DesktopServices: xdg-open: www-browser: not found",
                                            "DesktopServices: xdg-open: no method available",
                                            "DesktopServices: xdg-open failed to open https://example.com/"}));
}

// ---- language, hooks, quit ----

TEST_F(DesktopTest, SystemLanguageComesFromTheLocale) {
  struct Case {
    std::optional<std::string> all, messages, lang;
    std::string expected;
  };
  // The first variable that is set and not empty decides, in the order LC_ALL, LC_MESSAGES, LANG.
  // From "it_IT@euro" the part before the underscore remains, "TR" is lowered to "tr", and C and
  // POSIX count as English. A code that is not two letters, such as "ast", gives an empty string.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, "fr_FR.UTF-8", "fr"},
      {"", "", "fr_FR.UTF-8", "fr"},
      {"de_DE.UTF-8", "it_IT", "fr_FR", "de"},
      {std::nullopt, "it_IT@euro", "fr_FR", "it"},
      {std::nullopt, std::nullopt, "C", "en"},
      {std::nullopt, std::nullopt, "C.UTF-8", "en"},
      {std::nullopt, std::nullopt, "POSIX", "en"},
      {std::nullopt, std::nullopt, "TR", "tr"},
      {std::nullopt, std::nullopt, "ast_ES", ""},
      {std::nullopt, std::nullopt, "../x", ""},
      {std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang.value_or("(unset)") + " / " + c.messages.value_or("(unset)") + " / " +
                 c.all.value_or("(unset)"));
    // All three are set or unset in each pass, so the locale of the machine running the test
    // cannot leak into a case.
    ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
    EXPECT_EQ(desktop::DesktopServices().SystemLanguage(), c.expected);
  }
}

TEST_F(DesktopTest, SystemLanguageOverrideWins) {
  ScopedEnv all("LC_ALL", "fr_FR.UTF-8");
  desktop::DesktopServices services;
  EXPECT_TRUE(services.SetSystemLanguage("JA"));
  EXPECT_EQ(services.SystemLanguage(), "ja");
  // A refused value leaves the earlier override in place, as the last check shows.
  EXPECT_FALSE(services.SetSystemLanguage("japanese"));
  EXPECT_FALSE(services.SetSystemLanguage(""));
  EXPECT_EQ(services.SystemLanguage(), "ja");
}

TEST_F(DesktopTest, ShareAndHapticsGoToTheBackendHooks) {
  desktop::DesktopServices services;
  services.Share("Motmot", "lost");
  // Without a hook this does nothing and logs nothing; the one expected line comes from the share.
  services.HapticLight();
  EXPECT_EQ(log_.size(), 1u) << "a share with no backend is reported";

  std::vector<std::string> shared;
  int rumbles = 0;
  services.SetShareHook([&](const std::string& subject, const std::string& text) { shared = {subject, text}; });
  services.SetHapticHook([&] { ++rumbles; });
  services.Share("Motmot", "Learn French");
  services.HapticLight();
  EXPECT_EQ(shared, (std::vector<std::string>{"Motmot", "Learn French"}));
  EXPECT_EQ(rumbles, 1);
}

TEST_F(DesktopTest, QuitAsksTheEngineToQuit) {
  desktop::DesktopServices services;
  // Holds because SetUp reset the engine, which also clears a request left by an earlier test.
  EXPECT_FALSE(engine::Engine::Get().QuitRequested());
  services.Quit();
  EXPECT_TRUE(engine::Engine::Get().QuitRequested());
}

}  // namespace
