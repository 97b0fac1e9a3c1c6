// Platform services around the game: opening an address, sharing a text, a haptic
// pulse, the system language and quitting. The application installs the desktop
// implementations; tests install the recording fakes below.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Services {
 public:
  virtual ~Services() = default;
  // Whether an address given to OpenURL was opened, told once, on the main thread.
  using OpenOutcome = std::function<void(bool opened)>;
  // Opens an http(s) address (or the store link) with the desktop's opener.
  // Returns false when the address is refused or the opener could not be started;
  // `outcome` also hears of an opener that starts and then fails.
  virtual bool OpenURL(const std::string& url, OpenOutcome outcome = {}) = 0;
  // Offers `text` for sharing (on the desktop: to the clipboard).
  virtual void Share(const std::string& subject, const std::string& text) = 0;
  // One light haptic pulse where the machine has a haptic device.
  virtual void HapticLight() = 0;
  // Two-letter lower-case language code of the system ("fr"), "" when unknown.
  virtual std::string SystemLanguage() = 0;
  // Asks the application to quit after the current frame.
  virtual void Quit() = 0;
};

// Records every request; does nothing else. An address "opens" as `opens` says,
// and its outcome is told at once.
class RecordingServices : public Services {
 public:
  bool OpenURL(const std::string& url, OpenOutcome outcome = {}) override {
    openedUrls.push_back(url);
    if (outcome) outcome(opens);
    return opens;
  }
  void Share(const std::string& subject, const std::string& text) override {
    shared.push_back({subject, text});
  }
  void HapticLight() override { ++haptics; }
  std::string SystemLanguage() override { return systemLanguage; }
  void Quit() override { quitRequested = true; }

  struct SharedText {
    std::string subject;
    std::string text;
  };
  std::vector<std::string> openedUrls;
  bool opens = true;
  std::vector<SharedText> shared;
  int haptics = 0;
  std::string systemLanguage = "en";
  bool quitRequested = false;
};

Services& PlatformServices();
void SetPlatformServices(std::unique_ptr<Services> services);

}  // namespace engine
