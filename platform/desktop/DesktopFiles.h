// Small file helpers of the desktop services: atomic replacement of a file,
// bounded reads and random identifiers.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace desktop {

// Writes `text` to a hidden temporary file beside `path`, flushes it to disk and
// renames it over `path`, so readers see either the old file or the whole new one.
// On failure returns false, leaves `path` as it was and sets `error`.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& text, std::string& error);

// The content of the file at `path` when it holds at most `maxBytes`; nullopt
// when it cannot be read or is larger.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t maxBytes);

// `bytes` random bytes as lower-case hexadecimal.
std::string RandomHex(std::size_t bytes);

}  // namespace desktop
