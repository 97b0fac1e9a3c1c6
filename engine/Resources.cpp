// Resource lookup confined to the resource root (see Resources.h).
#include "engine/Resources.h"

#include <array>

namespace engine::Resources {
namespace {
std::filesystem::path& RootStorage() {
  static std::filesystem::path root = "resources";
  return root;
}

constexpr std::array<const char*, 6> kPictureExtensions{".png", ".webp", ".jpg", ".jpeg", ".bmp", ".svg"};
constexpr std::array<const char*, 4> kSoundExtensions{".ogg", ".wav", ".mp3", ".flac"};

template <std::size_t N>
std::optional<std::filesystem::path> FindWith(const std::string& path,
                                              const std::array<const char*, N>& extensions) {
  if (!IsSafePath(path)) return std::nullopt;
  for (const char* ext : extensions) {
    std::filesystem::path candidate = RootStorage() / (path + ext);
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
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
    if (part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::filesystem::path> Find(const std::string& path) {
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

}  // namespace engine::Resources
