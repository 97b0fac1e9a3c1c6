// Fuzz target: the push-message parser of the inbox. A message that is read
// writes out and reads back as the same message.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/desktop/PushInbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto message = desktop::ParsePushMessage(text);
  if (!message) return 0;
  const auto written = desktop::FormatPushMessage(*message);
  if (!written) std::abort();
  const auto again = desktop::ParsePushMessage(*written);
  if (!again || again->topic != message->topic || again->data != message->data) std::abort();
  return 0;
}
