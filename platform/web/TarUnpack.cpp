// Tar reading over zlib (see TarUnpack.h).
#include "platform/web/TarUnpack.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>

namespace page {
namespace {

// Unpacks an archive in one pass from front to back. UnpackTar reads a header block, has
// ChecksumHolds verify it, and lets ReadMetadata, MakeFolders or WriteEntry deal with the entry.
// Stream cannot go back, so the data of a file or metadata entry must be consumed with its
// padding, or the next header would be read from the wrong place. Errors travel up as sentences,
// an empty string meaning success; files written before an error stay in the folder.
constexpr std::size_t kBlock = 512;

// The archive's bytes, inflated when they are gzip-compressed.
class Stream {
 public:
  // gzopen reads a file without a gzip header as it is, so plain tar files pass through the same
  // calls.
  explicit Stream(const std::filesystem::path& file) : gz_(gzopen(file.c_str(), "rb"), gzclose) {}
  bool Open() const { return gz_ != nullptr; }
  // Reads exactly `n` bytes; false at the end or on damage (error() says which).
  bool Read(char* into, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
      // gzread takes an unsigned count and returns an int, so large reads go in pieces of at most
      // 1 MiB.
      const int got = gzread(gz_.get(), into + done, static_cast<unsigned>(std::min<std::size_t>(n - done, 1 << 20)));
      if (got <= 0) {
        int code = Z_OK;
        const char* message = gzerror(gz_.get(), &code);
        // At a plain end of the data error_ stays empty, which is how UnpackTar tells a short
        // archive from a corrupt one.
        if (code != Z_OK && code != Z_STREAM_END) error_ = message ? message : "unknown error";
        return false;
      }
      done += static_cast<std::size_t>(got);
    }
    return true;
  }
  const std::string& error() const { return error_; }

 private:
  std::unique_ptr<gzFile_s, int (*)(gzFile)> gz_;
  std::string error_;
};

// Reads a number such as "0000644" followed by a NUL as 420. Leading spaces are skipped, only
// spaces or NULs may follow the digits, and a field without digits gives nullopt rather than 0.
std::optional<std::uint64_t> Octal(const char* field, std::size_t width) {
  std::uint64_t value = 0;
  std::size_t i = 0;
  while (i < width && field[i] == ' ') ++i;
  bool any = false;
  for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i, any = true) value = value * 8 + (field[i] - '0');
  for (; i < width; ++i)
    if (field[i] != ' ' && field[i] != '\0') return std::nullopt;
  return any ? std::optional(value) : std::nullopt;
}

bool ChecksumHolds(const char* header) {
  auto stored = Octal(header + 148, 8);
  if (!stored) return false;
  // The sum is defined with the checksum's own eight bytes taken as spaces, and over unsigned
  // bytes; a signed char would give another sum for names outside ASCII.
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < kBlock; ++i)
    sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
  return sum == *stored;
}

// A value that fills its whole field has no closing NUL, so the width has to bound the search.
std::string Field(const char* at, std::size_t width) {
  std::size_t n = 0;
  while (n < width && at[n] != '\0') ++n;
  return std::string(at, n);
}

// The "path" of a pax extended header's records ("LEN path=VALUE\n"), if any.
std::optional<std::string> PaxPath(const std::string& records) {
  std::size_t at = 0;
  std::optional<std::string> path;
  while (at < records.size()) {
    std::size_t space = records.find(' ', at);
    if (space == std::string::npos) break;
    std::size_t length = std::strtoul(records.c_str() + at, nullptr, 10);
    // A zero length would never advance `at`, and one past the end would reach outside the
    // records.
    if (length == 0 || at + length > records.size()) break;
    // LEN counts the whole record, itself and the newline included: "17 path=ab/c.txt\n" has its
    // space at 2, so 17 - 2 - 2 = 13 characters remain, "path=ab/c.txt".
    std::string record = records.substr(space + 1, at + length - space - 2);
    if (record.rfind("path=", 0) == 0) path = record.substr(5);
    at += length;
  }
  return path;
}

std::string MakeFolders(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return "Could not create " + folder.string() + ": " + ec.message() + ".";
  return "";
}

std::string WriteEntry(Stream& in, std::uint64_t size, const std::filesystem::path& file, std::uint64_t& unpacked,
                       const engine::UnpackLimits& limits) {
  if (std::string error = MakeFolders(file.parent_path()); !error.empty()) return error;
  std::error_code ec;
  // A file that was in the folder before the unpacking is refused here too, instead of being
  // overwritten.
  if (std::filesystem::exists(file, ec)) return "The archive holds " + file.filename().string() + " twice.";
  // The size in the header is counted before any data is written, so an entry that would pass the
  // limit creates no file.
  unpacked += size;
  if (unpacked > limits.maxBytes)
    return "The archive unpacks to more than " + std::to_string(limits.maxBytes / (1024 * 1024)) + " MiB.";
  std::ofstream out(file, std::ios::binary);
  if (!out) return "Could not create " + file.string() + ".";
  std::array<char, 64 * 1024> buffer;
  for (std::uint64_t left = size; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
    if (!in.Read(buffer.data(), n)) return "The archive is damaged: it ends inside " + file.filename().string() + ".";
    out.write(buffer.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  out.close();
  if (!out) return "Could not write " + file.string() + ".";
  // Data fills whole blocks: 700 bytes leave 324 to skip, while 1024 leave 0, for which Read
  // succeeds without reading.
  const std::size_t padding = static_cast<std::size_t>((kBlock - size % kBlock) % kBlock);
  return in.Read(buffer.data(), padding) ? "" : "The archive is damaged: it ends inside its padding.";
}

// The bytes of a metadata entry (pax header, GNU long name), with their padding read.
std::optional<std::string> ReadMetadata(Stream& in, std::uint64_t size) {
  // Tested before the allocation, as the size comes from the archive; 1 MiB is the most a metadata
  // entry may take.
  if (size > 1 << 20) return std::nullopt;
  // Rounded up to whole blocks, 700 to 1024, so that one read takes the padding too; the resize
  // then cuts it off.
  std::string bytes(static_cast<std::size_t>((size + kBlock - 1) / kBlock * kBlock), '\0');
  if (!in.Read(bytes.data(), bytes.size())) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(size));
  return bytes;
}

}  // namespace

std::string UnpackTar(const std::filesystem::path& archive, const std::filesystem::path& folder,
                      const engine::UnpackLimits& limits, const std::atomic<bool>* cancel) {
  Stream in(archive);
  if (!in.Open()) return "The archive cannot be opened: " + archive.filename().string() + " cannot be read.";
  std::size_t entries = 0;
  std::uint64_t unpacked = 0;
  std::optional<std::string> longName;
  std::array<char, kBlock> header;
  while (true) {
    // Looked at once per header, so a file being written is finished before a cancel takes effect.
    if (cancel && cancel->load()) return "The unpacking was cancelled.";
    if (!in.Read(header.data(), kBlock)) {
      if (!in.error().empty()) return "The archive is damaged: " + in.error() + ".";
      if (entries == 0) return "The archive is empty.";
      return "The archive is damaged: it ends without its end marker.";
    }
    // The first block of zeros counts as the end marker; nothing after it is read.
    if (std::all_of(header.begin(), header.end(), [](char c) { return c == '\0'; })) break;
    if (!ChecksumHolds(header.data())) return "The archive is damaged: an entry's header fails its checksum.";
    const std::optional<std::uint64_t> size = Octal(header.data() + 124, 12);
    if (!size) return "The archive is damaged: an entry's size cannot be read.";
    const char type = header[156];
    // These entries describe others and are not counted in `entries`. A 'g' entry is read only to
    // get past it.
    if (type == 'x' || type == 'L' || type == 'g') {
      std::optional<std::string> bytes = ReadMetadata(in, *size);
      if (!bytes) return "The archive is damaged: an extended header cannot be read.";
      if (type == 'x') longName = PaxPath(*bytes);
      if (type == 'L') longName = Field(bytes->data(), bytes->size());
      continue;
    }
    if (++entries > limits.maxEntries)
      return "The archive holds more than " + std::to_string(limits.maxEntries) + " entries.";
    // Without a long name the path comes from the header's two fields: prefix "a/b" and name
    // "c.txt" give "a/b/c.txt".
    std::string path = longName ? *longName : Field(header.data() + 345, 155).empty()
                                                  ? Field(header.data(), 100)
                                                  : Field(header.data() + 345, 155) + "/" + Field(header.data(), 100);
    // A long name belongs to one entry only; kept, it would rename the next one as well.
    longName.reset();
    const bool folderEntry = type == '5';
    if (folderEntry && !path.empty() && path.back() == '/') path.pop_back();
    const std::string shown = path.substr(0, 200);
    if (!engine::IsSafeEntryPath(path)) return "The archive holds an entry with an unsafe path: \"" + shown + "\".";
    if (type == '1' || type == '2') return "The archive holds a link: \"" + shown + "\".";
    // Older archives mark a regular file with a NUL type instead of '0'.
    if (type != '0' && type != '\0' && !folderEntry)
      return "The archive holds an entry that is neither a file nor a folder: \"" + shown + "\".";
    // An absolute right-hand side would replace `folder` in the join, so any root is taken off the
    // path first.
    const std::filesystem::path target = folder / std::filesystem::path(path).relative_path();
    std::string error = folderEntry ? MakeFolders(target) : WriteEntry(in, *size, target, unpacked, limits);
    if (!error.empty()) return error;
  }
  // Reached when the end marker comes before any file or folder.
  if (entries == 0) return "The archive is empty.";
  return "";
}

}  // namespace page
