// The browser's side of the platform services, as hooks of the desktop's services
// (which keep their address check and language rules): an address opens in a new
// tab, sharing copies to the clipboard, haptics are a short vibration.
#pragma once
#include <string>

namespace page {

// Opens `address` in a new tab; false when the browser refused (a pop-up blocker).
bool OpenInNewTab(const std::string& address);
// Puts `text` on the clipboard of the browser; false when it has none for the page.
bool CopyToClipboard(const std::string& text);
// A short vibration where the browser offers one.
void Vibrate();

}  // namespace page
