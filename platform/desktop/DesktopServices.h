// Platform services of the desktop build: addresses opened with the desktop's
// opener (xdg-open, started without a shell), sharing and haptics through hooks
// the window backend sets, the system language from the locale, and quitting.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Services.h"

namespace desktop {

// The address to hand to the opener for `url`, or nullopt when it is refused.
// Only http:// and https:// addresses pass, without spaces or control characters;
// the store application's link "market://details?id=PKG" becomes the store's web
// page for PKG.
std::optional<std::string> BrowserAddressFor(std::string_view url);

// The two-letter language of a locale name ("fr_FR.UTF-8" gives "fr", "C" and
// "POSIX" give "en"); "" when it names no language.
std::string LanguageOfLocale(std::string_view locale);

class DesktopServices : public engine::Services {
 public:
  using ShareHook = std::function<void(const std::string& subject, const std::string& text)>;
  using HapticHook = std::function<void()>;
  using OpenHook = std::function<bool(const std::string& address)>;

  // The outcome: opened when the opener ends well, or still runs after two seconds
  // (it then runs the browser that shows the page); not opened when the address is
  // refused, no opener starts, or it fails.
  bool OpenURL(const std::string& url, OpenOutcome outcome = {}) override;
  void Share(const std::string& subject, const std::string& text) override;
  void HapticLight() override;
  // The override when set, else LC_ALL, LC_MESSAGES or LANG (the first that is set).
  std::string SystemLanguage() override;
  void Quit() override;

  // The window backend: the clipboard with an in-game confirmation.
  void SetShareHook(ShareHook hook) { share_ = std::move(hook); }
  // The window backend: a short rumble on a connected controller.
  void SetHapticHook(HapticHook hook) { haptic_ = std::move(hook); }
  // Where no opener program can be started (the page): opens an address that passed
  // the check instead of xdg-open.
  void SetOpenHook(OpenHook hook) { open_ = std::move(hook); }
  // --system-language: returns false (and changes nothing) when `code` names no language.
  bool SetSystemLanguage(const std::string& code);

 private:
  ShareHook share_;
  HapticHook haptic_;
  OpenHook open_;
  std::string languageOverride_;
};

}  // namespace desktop
