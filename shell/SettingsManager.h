// The settings screen "settings": three switches (pronunciation of words, system
// sounds, vibration), each a pair of buttons of which one shows; a flip stores the
// new value at once and confirms it in an info panel that pops and hides itself.
#pragma once
#include <string>

#include "core/PrefKey.h"
#include "core/Screen.h"
#include "engine/Tween.h"

class SettingsManager : public Screen {
 public:
  engine::GameObject* panelInfo = nullptr;
  engine::Sequence seqMessage = engine::Sequence::None();
  engine::GameObject* txtMessage = nullptr;
  engine::GameObject* btnWordSoundOn = nullptr;
  engine::GameObject* btnWordSoundOff = nullptr;
  engine::GameObject* btnSystemSoundOn = nullptr;
  engine::GameObject* btnSystemSoundOff = nullptr;
  engine::GameObject* btnVibrationOn = nullptr;
  engine::GameObject* btnVibrationOff = nullptr;

  void WordSoundOnOff();
  void SystemSoundOnOff();
  void VibrationOnOff();

 protected:
  std::string ScreenEvent() const override { return "sceneSettings"; }
  void OpenScreen() override;

 private:
  // One switch: its stored key, the shared field, its two buttons and messages.
  struct Switch {
    const IntPref& pref;
    int& shared;
    engine::GameObject* on;
    engine::GameObject* off;
    const char* offMessage;
    const char* onMessage;
  };
  Switch WordSound();
  Switch SystemSound();
  Switch Vibration();
  static void ShowSwitch(const Switch& s, bool isOn);
  void Flip(const Switch& s);
  void ShowMessage(const std::string& message);
};
