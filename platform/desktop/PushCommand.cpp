// The push command of the desktop build.
#include "platform/desktop/PushCommand.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <variant>

#include "platform/desktop/DesktopFiles.h"
#include "platform/desktop/PushInbox.h"

namespace desktop {
namespace {

// Turns command-line words into a push message file in the game's inbox. The words are parsed into
// a message, the message is formatted as JSON and measured, and only then are the stored
// subscriptions read and the file written. Bad input therefore ends with status 2 before the data
// directory is touched, while status 1 stands for a delivery that failed. Output goes to the two
// streams the caller passes in.
constexpr const char* kUsage = "usage: motmot push --topic TOPIC KEY=VALUE...";

struct UsageError {
  std::string message;
};

bool IsValidKey(const std::string& key) {
  if (key.empty() || key.front() == '-') return false;
  // The bytes are read as unsigned because UTF-8 bytes from 0x80 up could be negative as plain
  // char and would then be refused as control characters.
  for (unsigned char c : key)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// Options and pairs may come in any order. The first problem found ends the parsing, so the user
// sees one error at a time.
std::variant<PushMessage, UsageError> ParseArguments(const std::vector<std::string>& args) {
  std::optional<std::string> topic;
  PushMessage message;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--topic") {
      if (topic) return UsageError{"--topic given twice"};
      if (i + 1 == args.size()) return UsageError{"--topic needs a topic name"};
      // The next word is taken as the topic whatever it looks like, even with a leading dash,
      // which a topic name allows.
      topic = args[++i];
      if (!IsValidTopic(*topic))
        return UsageError{"invalid topic \"" + *topic + "\" (letters, digits and -_.~% only)"};
    } else if (arg.starts_with("-")) {
      return UsageError{"unknown option " + arg};
    } else {
      // The first equals sign splits the word: "a=b=c" gives key "a" with value "b=c", and "a="
      // gives an empty value.
      const std::size_t equals = arg.find('=');
      if (equals == std::string::npos) return UsageError{"expected KEY=VALUE, got \"" + arg + "\""};
      const std::string key = arg.substr(0, equals);
      if (!IsValidKey(key)) return UsageError{"invalid key in \"" + arg + "\""};
      // emplace leaves an existing key alone and reports it, so a repeated key is an error instead
      // of a silent replacement.
      if (!message.data.emplace(key, arg.substr(equals + 1)).second) return UsageError{"key " + key + " given twice"};
    }
  }
  if (!topic) return UsageError{"--topic is required"};
  if (message.data.empty()) return UsageError{"at least one KEY=VALUE is required"};
  message.topic = *topic;
  return message;
}

// Names sort in the order the messages were written.
std::string MessageFileName() {
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  char stamp[32];
  // Padding with zeros to 20 digits makes text order equal number order. The random part after it
  // keeps two messages with the same time stamp apart.
  std::snprintf(stamp, sizeof stamp, "%020lld", static_cast<long long>(nanos));
  return std::string("msg-") + stamp + "-" + RandomHex(4) + ".json";
}

int Deliver(const std::filesystem::path& dataDir, const PushMessage& message, const std::string& text,
            std::ostream& out, std::ostream& err) {
  // A missing subscription file gives an empty set, so that case ends in the "not subscribed"
  // message below and not in this error.
  std::optional<std::set<std::string>> topics = ReadSubscribedTopics(dataDir);
  if (!topics) {
    err << "motmot push: cannot read the subscriptions in " << TopicsFile(dataDir).string() << "\n";
    return 1;
  }
  if (!topics->contains(message.topic)) {
    err << "motmot push: not delivered, this installation is not subscribed to topic \"" << message.topic << "\"\n";
    return 1;
  }
  const std::filesystem::path inbox = InboxDirectory(dataDir);
  std::error_code ec;
  std::filesystem::create_directories(inbox, ec);
  std::string error;
  // When the folder cannot be made, the write is not tried and `error` stays empty, which is why
  // the message picks its text by `ec`.
  if (ec || !WriteFileAtomically(inbox / MessageFileName(), text, error)) {
    err << "motmot push: not delivered: " << (ec ? "cannot create " + inbox.string() + ": " + ec.message() : error)
        << "\n";
    return 1;
  }
  out << "motmot push: delivered to topic \"" << message.topic << "\"\n";
  return 0;
}

}  // namespace

int RunPushCommand(const std::filesystem::path& dataDir, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage << "\n";
    return 0;
  }
  auto parsed = ParseArguments(args);
  if (auto* usage = std::get_if<UsageError>(&parsed)) {
    err << "motmot push: " << usage->message << "\n" << kUsage << "\n";
    return 2;
  }
  const auto& message = std::get<PushMessage>(parsed);
  std::optional<std::string> text = FormatPushMessage(message);
  if (!text) {
    err << "motmot push: keys and values must be UTF-8 text\n" << kUsage << "\n";
    return 2;
  }
  // The limit applies to the finished JSON, so quotes, escapes and the topic count too.
  if (text->size() > kMaxPushMessageBytes) {
    err << "motmot push: message larger than " << kMaxPushMessageBytes << " bytes\n";
    return 2;
  }
  return Deliver(dataDir, message, *text, out, err);
}

}  // namespace desktop
