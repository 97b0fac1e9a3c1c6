// Fuzz target: the PO catalogue reader and its plural rule. Any text is read or
// refused without a crash; a catalogue read gives every count a form it has.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto catalogue = engine::MessageCatalogue::Parse(text, error);
  if (!catalogue) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (unsigned long n : {0UL, 1UL, 2UL, 5UL, 11UL, 101UL, 4294967295UL}) {
    const int form = catalogue->plural().Index(n);
    if (form < 0 || form >= catalogue->plural().count()) std::abort();
  }
  return 0;
}
