// The settings screen (see SettingsManager.h).
#include "shell/SettingsManager.h"

#include "core/GlobalsManager.h"
#include "engine/Registry.h"

namespace {
constexpr float kPopSeconds = 2.5f;
constexpr engine::Vec3 kPop{0.1f, 0.1f, 0};
}  // namespace

SettingsManager::Switch SettingsManager::WordSound() {
  return {GlobalsManager::prefsWordSoundStatus, GlobalsManager::wordSoundStatus, btnWordSoundOn, btnWordSoundOff,
          "Pronunciation sound is OFF now", "Pronunciation sound is ON now"};
}

SettingsManager::Switch SettingsManager::SystemSound() {
  return {GlobalsManager::prefsSystemSoundStatus, GlobalsManager::systemSoundStatus, btnSystemSoundOn,
          btnSystemSoundOff, "System sound is OFF now", "System sound is ON now"};
}

SettingsManager::Switch SettingsManager::Vibration() {
  return {GlobalsManager::prefsVibrationStatus, GlobalsManager::vibrationStatus, btnVibrationOn, btnVibrationOff,
          "Vibration is OFF now", "Vibration is ON now"};
}

void SettingsManager::OpenScreen() {
  panelInfo->SetActive(false);
  seqMessage = engine::Sequence()
                   .Append(engine::Tweens::PunchScale(panelInfo, kPop, kPopSeconds, 1, 0.1f))
                   .OnComplete([this] { panelInfo->SetActive(false); })
                   .SetAutoKill(false)
                   .Pause();
  for (const Switch& s : {WordSound(), SystemSound(), Vibration()}) ShowSwitch(s, s.pref.Read() == 1);
}

void SettingsManager::WordSoundOnOff() { Flip(WordSound()); }
void SettingsManager::SystemSoundOnOff() { Flip(SystemSound()); }
void SettingsManager::VibrationOnOff() { Flip(Vibration()); }

void SettingsManager::ShowSwitch(const Switch& s, bool isOn) {
  s.on->SetActive(isOn);
  s.off->SetActive(!isOn);
}

// A value of 1 turns to 0; any other value (0, or one stored by someone else) turns to 1.
void SettingsManager::Flip(const Switch& s) {
  const int value = s.pref.Read() == 1 ? 0 : 1;
  ShowSwitch(s, value == 1);
  s.shared = value;
  s.pref.Write(value);
  ShowMessage(value == 1 ? s.onMessage : s.offMessage);
}

void SettingsManager::ShowMessage(const std::string& message) {
  SetText(txtMessage, message);
  panelInfo->SetActive(true);
  seqMessage.Restart();
}

MOTMOT_REGISTER(SettingsManager) {
  Screen::Register<SettingsManager>("SettingsManager")
      .Handler("WordSoundOnOff", &SettingsManager::WordSoundOnOff)
      .Handler("SystemSoundOnOff", &SettingsManager::SystemSoundOnOff)
      .Handler("VibrationOnOff", &SettingsManager::VibrationOnOff)
      .Object("panelInfo", &SettingsManager::panelInfo)
      .Object("txtMessage", &SettingsManager::txtMessage)
      .Object("btnWordSoundOn", &SettingsManager::btnWordSoundOn)
      .Object("btnWordSoundOff", &SettingsManager::btnWordSoundOff)
      .Object("btnSystemSoundOn", &SettingsManager::btnSystemSoundOn)
      .Object("btnSystemSoundOff", &SettingsManager::btnSystemSoundOff)
      .Object("btnVibrationOn", &SettingsManager::btnVibrationOn)
      .Object("btnVibrationOff", &SettingsManager::btnVibrationOff);
}
