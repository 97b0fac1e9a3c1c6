// The entry path check of PackageArchive.h, on its own so that the network module,
// which unpacks archives, builds it in as well.
#include "engine/PackageArchive.h"

namespace engine {

bool IsSafeEntryPath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos)
    return false;
  if (path.back() == '/') path.remove_suffix(1);  // folders may end in '/'
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace engine
