// The settings screen "settings": four switches (pronunciation of words, system
// sounds, vibration, accent-tolerant spelling), each a pair of buttons of which one
// shows, and the language of the translation lines, paged with two arrows through
// "as the system" and the twelve languages, and the language of the interface,
// paged the same way through English, "as the system" and the others. A change is
// stored at once and confirmed in an info panel that pops and hides itself; a new
// interface language opens the screen again in it.
//
// The fifth switch, "For a child", turns on at once; turning it off asks a
// grown-up's question first (a small sum, answered from four buttons) and it stays
// on when the answer is wrong or the question is closed.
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
  engine::GameObject* btnAccentOn = nullptr;
  engine::GameObject* btnAccentOff = nullptr;
  engine::GameObject* btnForChildOn = nullptr;
  engine::GameObject* btnForChildOff = nullptr;
  // The grown-up's question: the panel over the screen, its sum and the right answer.
  engine::GameObject* panelGrownUp = nullptr;
  engine::GameObject* txtSum = nullptr;
  int sumAnswer = 0;
  engine::GameObject* txtTranslation = nullptr;
  engine::GameObject* txtInterface = nullptr;
  engine::GameObject* txtInterfaceLabel = nullptr;

  void WordSoundOnOff();
  void SystemSoundOnOff();
  void VibrationOnOff();
  void AccentOnOff();
  // On: switches off after the grown-up's question. Off: switches on at once.
  void ForChildOnOff();
  // One of the question's four answers; only the right one switches "For a child" off.
  void AnswerSum(int answer);
  void CancelSum();
  // The next or the previous translation language, round from the last to "as the system".
  void NextTranslation();
  void PrevTranslation();
  // The next or the previous interface language; the screen opens again in it.
  void NextInterface();
  void PrevInterface();

 protected:
  std::string ScreenEvent() const override { return "sceneSettings"; }
  void OpenScreen() override;
  // The back key closes the grown-up's question first.
  bool CloseOverlay() override;

 private:
  // One switch: its stored key, the shared field (if one), its two buttons and messages.
  struct Switch {
    const IntPref& pref;
    int* shared;
    engine::GameObject* on;
    engine::GameObject* off;
    const char* offMessage;
    const char* onMessage;
  };
  Switch WordSound();
  Switch SystemSound();
  Switch Vibration();
  Switch Accent();
  Switch ForChild();
  static void ShowSwitch(const Switch& s, bool isOn);
  void Flip(const Switch& s);
  void StepTranslation(int step);
  void ShowTranslationChoice();
  void StepInterface(int step);
  void ShowInterfaceChoice();
  void ShowMessage(const std::string& message);
  void AskGrownUp();
};
