// Fuzz target: the stored-list reader. Any text either reads as records or is
// refused with invalid_argument; records that were read write out and read back
// as the same number of records with the same text.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core/GlobalsManager.h"

namespace {

template <class T>
void ReadWriteRead(const std::string& text) {
  std::vector<std::shared_ptr<T>> records;
  try {
    records = GlobalsManager::JsonHelper::FromJson<T>(text);
  } catch (const std::invalid_argument&) {
    return;
  }
  const std::string written = GlobalsManager::JsonHelper::ToJson(records);
  const auto again = GlobalsManager::JsonHelper::FromJson<T>(written);
  if (again.size() != records.size() || GlobalsManager::JsonHelper::ToJson(again) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ReadWriteRead<Word>(text);
  ReadWriteRead<Mission>(text);
  ReadWriteRead<WordPremium>(text);
  ReadWriteRead<Category>(text);
  return 0;
}
