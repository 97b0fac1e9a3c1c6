// The browser's side of the platform services (see PageServices.h).
#include "platform/web/PageServices.h"

#include <emscripten.h>

namespace page {
namespace {

// Hands addresses, texts and vibration requests to the browser's own functions through small EM_JS
// bridges.
EM_JS(int, page_open, (const char* address), {
  return window.open(UTF8ToString(address), "_blank", "noopener,noreferrer") ? 1 : 0;
});
// The browser writes the text later, so 1 means only that the copy was requested; a refusal after
// that is swallowed.
EM_JS(int, page_copy, (const char* text), {
  if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
  navigator.clipboard.writeText(UTF8ToString(text)).catch(() => {});
  return 1;
});
// The duration is in milliseconds.
EM_JS(void, page_vibrate, (), {
  if (navigator.vibrate) navigator.vibrate(15);
});

}  // namespace

bool OpenInNewTab(const std::string& address) { return page_open(address.c_str()) != 0; }

bool CopyToClipboard(const std::string& text) { return page_copy(text.c_str()) != 0; }

void Vibrate() { page_vibrate(); }

}  // namespace page
