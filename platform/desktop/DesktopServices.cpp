// Desktop platform services (POSIX).
#include "platform/desktop/DesktopServices.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace desktop {
namespace {

// Passes addresses to the desktop's opener, derives the system language from locale names and
// forwards sharing, haptics and quitting. An address is first checked or rewritten, then given to
// a separate process, and a detached thread waits for that process. Its failure is posted to the
// main thread, so opening an address does not block the caller. Sharing and haptics depend on
// hooks that may be unset, in which case sharing writes a log line and haptics do nothing.
constexpr std::string_view kStoreAppLink = "market://details?id=";
constexpr std::string_view kStoreWebPage = "https://play.google.com/store/apps/details?id=";

// Only the text is lowered, so the prefix must be given in lower case. Just the ASCII letters are
// folded, whatever the locale.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

// The id is appended to a query string, so characters such as "&", "#" and "%" are refused; they
// could change the meaning of the resulting address.
bool IsPackageId(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'))
      return false;
  return true;
}

bool HasSpaceOrControl(std::string_view text) {
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7f) return true;
  return false;
}

bool IsWebAddress(std::string_view url) {
  std::string_view rest;
  if (StartsWithIgnoringCase(url, "https://"))
    rest = url.substr(8);
  else if (StartsWithIgnoringCase(url, "http://"))
    rest = url.substr(7);
  else
    return false;
  // A slash right after the scheme means that the host is missing. The space and control check
  // covers the whole address.
  return !rest.empty() && rest.front() != '/' && !HasSpaceOrControl(url);
}

// The address as it can be shown in one log line.
std::string Printable(std::string_view text) {
  constexpr std::size_t kMaxShown = 200;
  std::string shown;
  for (unsigned char c : text.substr(0, kMaxShown)) {
    if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      // Escapes are made byte by byte, so a line break shows as \x0a and cannot start a new log
      // line. Four characters and the terminator fit the buffer.
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      shown += escaped;
    } else {
      shown += static_cast<char>(c);
    }
  }
  if (text.size() > kMaxShown) shown += "...";
  return shown;
}

// The opener's standard input and output are the null device and its errors go
// into `errors` (the write end of a pipe), so it can neither eat nor spoil the
// script driver's lines; signals are as new.
int SpawnOpener(const std::string& address, int errors, pid_t& pid) {
#ifdef __EMSCRIPTEN__
  (void)address, (void)errors, (void)pid;
  return ENOSYS;  // the page starts no programs: its open hook opens a tab
#else
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string program = "xdg-open";
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  const int result = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return result;
#endif
}

// How long a running opener takes to count as having opened the page.
constexpr auto kOpenedAfter = std::chrono::seconds(2);
constexpr int kPollMilliseconds = 50;
constexpr std::size_t kMaxErrorsKept = 4096;

// Reads what the opener wrote to its errors into `text` (up to a limit); false
// once the pipe is closed (the opener and the programs it started are done with it).
bool ReadSomeErrors(int errors, std::string& text) {
  char buffer[512];
  const ssize_t n = ::read(errors, buffer, sizeof buffer);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  text.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), kMaxErrorsKept - std::min(kMaxErrorsKept, text.size())));
  return true;
}

void Tell(const engine::Services::OpenOutcome& outcome, bool opened) {
  if (outcome) engine::Engine::Get().PostToMainThread([outcome, opened] { outcome(opened); });
}

bool EndedWell(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Waits for the opener on a thread of its own (it may run as long as the browser
// it started), reading its errors meanwhile. The outcome is told when it ends, or
// as opened when it still runs after kOpenedAfter; its error lines and a failure
// are logged on the main thread once it has ended.
void ReapOpener(pid_t pid, int errors, std::string address, engine::Services::OpenOutcome outcome) {
  std::thread([pid, errors, address = std::move(address), outcome = std::move(outcome)] {
    const auto deadline = std::chrono::steady_clock::now() + kOpenedAfter;
    std::string written;
    int status = 0;
    bool exited = false, told = false, open = true;
    while (open) {
      if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) exited = true;
      if (!told && (exited || std::chrono::steady_clock::now() >= deadline)) {
        told = true;
        Tell(outcome, !exited || EndedWell(status));
      }
      pollfd ready{errors, POLLIN, 0};
      if (::poll(&ready, 1, told ? -1 : kPollMilliseconds) > 0) open = ReadSomeErrors(errors, written);
    }
    ::close(errors);
    while (!exited && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const bool failed = !EndedWell(status);
    if (!told) Tell(outcome, !failed);
    engine::Engine::Get().PostToMainThread([written, failed, address] {
      for (std::size_t start = 0; start < written.size();) {
        const std::size_t end = std::min(written.find('\n', start), written.size());
        if (end > start) engine::Log("DesktopServices: xdg-open: " + Printable(written.substr(start, end - start)));
        start = end + 1;
      }
      if (failed) engine::Log("DesktopServices: xdg-open failed to open " + Printable(address));
    });
  }).detach();
}

}  // namespace

std::optional<std::string> BrowserAddressFor(std::string_view url) {
  // This form is tested first because the web address check below would refuse it. Unlike the web
  // schemes, it must match in exact case.
  if (url.starts_with(kStoreAppLink)) {
    std::string_view id = url.substr(kStoreAppLink.size());
    if (!IsPackageId(id)) return std::nullopt;
    return std::string(kStoreWebPage) + std::string(id);
  }
  if (!IsWebAddress(url)) return std::nullopt;
  return std::string(url);
}

std::string LanguageOfLocale(std::string_view locale) {
  // Without a separator the whole name is kept. "pt_BR.UTF-8" gives "pt", and "C.UTF-8" gives "C"
  // and so "en"; a three-letter language such as "fil" gives "".
  std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  if (language == "C" || language == "POSIX") return "en";
  if (language.size() != 2) return "";
  std::string code;
  for (char c : language) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c < 'a' || c > 'z') return "";
    code += c;
  }
  return code;
}

bool DesktopServices::OpenURL(const std::string& url, OpenOutcome outcome) {
  std::optional<std::string> address = BrowserAddressFor(url);
  if (!address) {
    engine::Log("DesktopServices: address refused: " + Printable(url));
    Tell(outcome, false);
    return false;
  }
  if (open_) {
    const bool opened = open_(*address);
    Tell(outcome, opened);
    return opened;
  }
  int errors[2];
  if (::pipe2(errors, O_CLOEXEC) != 0) {
    engine::Log("DesktopServices: cannot start xdg-open: " + std::string(std::strerror(errno)));
    Tell(outcome, false);
    return false;
  }
  pid_t pid = 0;
  const int result = SpawnOpener(*address, errors[1], pid);
  ::close(errors[1]);
  if (result != 0) {
    ::close(errors[0]);
    engine::Log("DesktopServices: cannot start xdg-open: " + std::string(std::strerror(result)));
    Tell(outcome, false);
    return false;
  }
  ReapOpener(pid, errors[0], *address, std::move(outcome));
  return true;
}

void DesktopServices::Share(const std::string& subject, const std::string& text) {
  if (share_)
    share_(subject, text);
  else
    engine::Log("DesktopServices: nothing to share with; text not shared");
}

void DesktopServices::HapticLight() {
  if (haptic_) haptic_();
}

std::string DesktopServices::SystemLanguage() {
  if (!languageOverride_.empty()) return languageOverride_;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset, but the first filled one decides even when it names no
    // language: LC_ALL=fil with LANG=fr gives "".
    if (value && *value) return LanguageOfLocale(value);
  }
  return "";
}

void DesktopServices::Quit() { engine::Engine::Get().RequestQuit(); }

bool DesktopServices::SetSystemLanguage(const std::string& code) {
  // The reduced code is stored, so "FR_ca" becomes "fr".
  std::string language = LanguageOfLocale(code);
  if (language.empty()) return false;
  languageOverride_ = std::move(language);
  return true;
}

}  // namespace desktop
