// Resource lookup confined to the resource root (see Resources.h).
#include "engine/Resources.h"

#include <algorithm>
#include <array>
#include <vector>

namespace engine::Resources {
namespace {
// Turns a resource path without extension into a file by trying known extensions, first under the
// root, then among files still to arrive, then in the mounted folders. Find, LoadSprite and
// LoadClip go through FindWith, which refuses unsafe paths before touching the disk. The root, the
// mounts and the arriving callback are function-local statics, created on first use, so calls made
// during static initialisation also work.
std::filesystem::path& RootStorage() {
  static std::filesystem::path root = "resources";
  return root;
}

// The order is the precedence: with both 3.png and 3.webp in a folder, 3.png is taken.
constexpr std::array<const char*, 6> kPictureExtensions{".png", ".webp", ".jpg", ".jpeg", ".bmp", ".svg"};
constexpr std::array<const char*, 4> kSoundExtensions{".ogg", ".wav", ".mp3", ".flac"};

struct MountPoint {
  std::string prefix;  // ends in '/'
  std::filesystem::path folder;
};
std::vector<MountPoint>& Mounts() {
  static std::vector<MountPoint> mounts;
  return mounts;
}

std::function<bool(const std::filesystem::path&)>& Arriving() {
  static std::function<bool(const std::filesystem::path&)> arriving;
  return arriving;
}

template <std::size_t N>
std::optional<std::filesystem::path> FindIn(const std::filesystem::path& folder, const std::string& path,
                                            const std::array<const char*, N>& extensions) {
  for (const char* ext : extensions) {
    std::filesystem::path candidate = folder / (path + ext);
    std::error_code ec;
    // With the error_code overload, a folder that cannot be read counts as a missing file instead
    // of throwing.
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

template <std::size_t N>
std::optional<std::filesystem::path> FindWith(const std::string& path,
                                              const std::array<const char*, N>& extensions) {
  // Must come before any join: `folder / path` with an absolute path would drop the folder.
  if (!IsSafePath(path)) return std::nullopt;
  if (auto found = FindIn(RootStorage(), path, extensions)) return found;
  // An empty std::function throws when called, so it is tested first. A file accepted here hides
  // one in a mount.
  if (Arriving())
    for (const char* ext : extensions)
      if (std::filesystem::path candidate = RootStorage() / (path + ext); Arriving()(candidate)) return candidate;
  // Mounts are tried in the order they were added. With prefix "words/", "words/images/3" is
  // looked up as "images/3"; an empty prefix matches each path.
  for (const MountPoint& mount : Mounts())
    if (path.size() > mount.prefix.size() && path.compare(0, mount.prefix.size(), mount.prefix) == 0)
      if (auto found = FindIn(mount.folder, path.substr(mount.prefix.size()), extensions)) return found;
  return std::nullopt;
}
}  // namespace

void SetRoot(const std::filesystem::path& root) { RootStorage() = root; }
const std::filesystem::path& Root() { return RootStorage(); }

bool IsSafePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return false;
  if (path.find("//") != std::string::npos) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string_view part(path.data() + start, end - start);
    // Whole parts are compared, so "a..b" passes while "a/../b" is refused.
    if (part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::filesystem::path> Find(const std::string& path) {
  // Pictures come first, so a sound sharing a picture's path is not returned here.
  if (auto found = FindWith(path, kPictureExtensions)) return found;
  return FindWith(path, kSoundExtensions);
}

Sprite LoadSprite(const std::string& path) {
  auto found = FindWith(path, kPictureExtensions);
  return Sprite{path, found ? found->string() : std::string()};
}

AudioClip LoadClip(const std::string& path) {
  auto found = FindWith(path, kSoundExtensions);
  return AudioClip{path, found ? found->string() : std::string()};
}

void Mount(const std::string& prefix, const std::filesystem::path& folder) {
  // The closing slash keeps "words" from matching "wordsmith/1", and makes "words" and "words/"
  // the same mount.
  MountPoint mount{prefix.empty() || prefix.back() == '/' ? prefix : prefix + "/", folder};
  for (const MountPoint& m : Mounts())
    if (m.prefix == mount.prefix && m.folder == mount.folder) return;
  Mounts().push_back(std::move(mount));
}

void Unmount(const std::filesystem::path& folder) {
  auto& mounts = Mounts();
  // Folders compare by spelling, so pass the path as it was mounted.
  mounts.erase(std::remove_if(mounts.begin(), mounts.end(), [&](const MountPoint& m) { return m.folder == folder; }),
               mounts.end());
}

void UnmountAll() { Mounts().clear(); }

void SetArrivingFiles(std::function<bool(const std::filesystem::path& file)> arriving) {
  Arriving() = std::move(arriving);
}

bool WillArrive(const std::filesystem::path& file) {
  std::error_code ec;
  // Existence is checked first so that a file already there does not start a fetch.
  return Arriving() && !std::filesystem::exists(file, ec) && Arriving()(file);
}

}  // namespace engine::Resources
