// File helpers of the desktop services (POSIX).
#include "platform/desktop/DesktopFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>

namespace desktop {
namespace {

// Replaces files so that a reader meets either the old content or the whole new one, reads files
// up to a size limit, and makes random hexadecimal names. The writer takes its temporary name from
// the random helper, and it turns errno into text straight after a failing call, before the
// cleanup can change it. Failures of the file calls come back as return values.
std::string ErrnoText(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    // A write may take only part of the text, so the next one starts where this one ended.
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& text, std::string& error) {
  const std::filesystem::path temp =
      path.parent_path() / ("." + path.filename().string() + "." + RandomHex(6) + ".tmp");
  // O_EXCL fails if the name is taken, so no existing file is overwritten.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = ErrnoText("cannot create", temp);
    return false;
  }
  // The data must be on disk before the rename gives it the final name.
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  if (!ok) error = ErrnoText("cannot write", temp);
  if (::close(fd) != 0 && ok) {
    error = ErrnoText("cannot write", temp);
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    error = ErrnoText("cannot replace", path);
    ok = false;
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t maxBytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte more than allowed: with a limit of 4, a longer file reads as 5 bytes and is refused.
  std::string content(maxBytes + 1, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  if (in.bad()) return std::nullopt;
  const auto size = static_cast<std::size_t>(in.gcount());
  if (size > maxBytes) return std::nullopt;
  content.resize(size);
  return content;
}

std::string RandomHex(std::size_t bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device device;
  std::string text;
  text.reserve(bytes * 2);
  for (std::size_t i = 0; i < bytes; ++i) {
    const unsigned value = device() & 0xffu;
    text += kDigits[value >> 4];
    text += kDigits[value & 0xfu];
  }
  return text;
}

}  // namespace desktop
