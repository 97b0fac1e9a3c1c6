// Opening a page outside the game (the maker's accounts, the store): the platform's
// opener is asked, and when the page cannot be opened (no browser, no opener, or
// an address refused) a toast says so.
#pragma once
#include <functional>
#include <string>

// `then` hears, on the main thread, whether the page was opened (a visit's reward
// is paid only when it was).
void OpenPage(const std::string& url, std::function<void(bool opened)> then = {});
