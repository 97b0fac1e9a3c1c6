// Fuzz target: the readers of a package source's index and of a package's
// manifest. Any bytes either read as a value or give a one-sentence error.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/PackageIndex.h"

namespace {

template <class T>
void CheckParsed(const packages::Parsed<T>& parsed) {
  if (parsed.value.has_value() == !parsed.error.empty()) std::abort();
  if (parsed.error.find('\n') != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto index = packages::ParseIndex(bytes);
  CheckParsed(index);
  if (index.value)
    for (const auto& entry : index.value->categories)
      if (index.value->Find(entry.id) == nullptr) std::abort();
  const auto manifest = packages::ParseManifest(bytes);
  CheckParsed(manifest);
  if (manifest.value)
    for (const Word& word : manifest.value->words)
      if (!packages::IsPackageWordID(manifest.value->categoryID, word.wordID)) std::abort();
  return 0;
}
