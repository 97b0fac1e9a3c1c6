// The settings screen (see SettingsManager.h).
#include "shell/SettingsManager.h"

#include <algorithm>
#include <set>
#include <vector>

#include "core/GlobalsManager.h"
#include "core/InterfaceLanguage.h"
#include "core/Translation.h"
#include "engine/Engine.h"
#include "engine/Messages.h"
#include "engine/Random.h"
#include "engine/Registry.h"

namespace {
// Length of the pop and also the time a message stays visible, as the panel is hidden when the pop
// completes.
constexpr float kPopSeconds = 2.5f;
constexpr engine::Vec3 kPop{0.1f, 0.1f, 0};

// Kept untranslated, because ShowInterfaceChoice looks the same text up in two languages.
constexpr const char* kInterfaceLabel = engine::N_("Interface");

// The grown-up's sum: two numbers from 2 to 9, and four answers within 3 of the right one.
constexpr int kSumTermMin = 2;
// Included in the draw: AskGrownUp passes this plus 1, as Range leaves out its upper bound.
constexpr int kSumTermMax = 9;
// Offers 2 * 3 + 1 = 7 different values around the sum. That number must not fall below kAnswers,
// or the loop in AskGrownUp that collects different answers would never end.
constexpr int kAnswerSpread = 3;
// The panel needs a txtAnswer and a btnAnswer object for each number from 1 to this one.
constexpr int kAnswers = 4;

// A code that is not in the language table is returned as it is, so a row shows something for it
// too.
std::string TranslationName(const std::string& code) {
  for (const TranslationLanguage& l : TranslationLanguages())
    if (code == l.code) return l.nativeName;
  return code;
}

// The name of an interface choice as the row shows it.
std::string InterfaceName(const std::string& choice) {
  // For the interface an empty choice means English. For translations an empty choice means "as
  // the system", so the two must not share this function.
  if (choice.empty()) return TranslationName("en");
  if (choice == "system") return engine::Tr("As the system");
  return TranslationName(choice);
}
}  // namespace

// Each of these builders describes one switch for ShowSwitch and Flip: the stored setting, an
// optional copy in memory, the two buttons, then the messages. The message for "off" comes before
// the one for "on", the reverse of the buttons.
SettingsManager::Switch SettingsManager::WordSound() {
  return {GlobalsManager::prefsWordSoundStatus, &GlobalsManager::wordSoundStatus, btnWordSoundOn, btnWordSoundOff,
          engine::N_("Pronunciation sound is OFF now"), engine::N_("Pronunciation sound is ON now")};
}

// The second member points at the value in GlobalsManager, which Flip updates along with the
// store.
SettingsManager::Switch SettingsManager::SystemSound() {
  return {GlobalsManager::prefsSystemSoundStatus, &GlobalsManager::systemSoundStatus, btnSystemSoundOn,
          btnSystemSoundOff, engine::N_("System sound is OFF now"), engine::N_("System sound is ON now")};
}

SettingsManager::Switch SettingsManager::Vibration() {
  return {GlobalsManager::prefsVibrationStatus, &GlobalsManager::vibrationStatus, btnVibrationOn, btnVibrationOff,
          engine::N_("Vibration is OFF now"), engine::N_("Vibration is ON now")};
}

// The spelling game reads this one from the store when a word starts.
SettingsManager::Switch SettingsManager::Accent() {
  return {GlobalsManager::prefsAccentTolerantStatus, nullptr, btnAccentOn, btnAccentOff,
          engine::N_("Accent-tolerant spelling is OFF now"), engine::N_("Accent-tolerant spelling is ON now")};
}

// Read by the start screen and the quit dialog when they open.
SettingsManager::Switch SettingsManager::ForChild() {
  return {prefsForChild, nullptr, btnForChildOn, btnForChildOff, engine::N_("For a child is OFF now"),
          engine::N_("For a child is ON now")};
}

// Hides both panels, prepares the message animation and then shows every setting as stored.
// StepInterface loads this scene again, so it also runs after each change of language.
void SettingsManager::OpenScreen() {
  panelInfo->SetActive(false);
  panelGrownUp->SetActive(false);
  // Built once per opening and left paused, so nothing pops until ShowMessage restarts it. It is
  // not discarded on completion, because each later message plays the same sequence again.
  seqMessage = engine::Sequence()
                   .Append(engine::Tweens::PunchScale(panelInfo, kPop, kPopSeconds, 1, 0.1f))
                   .OnComplete([this] { panelInfo->SetActive(false); })
                   .SetAutoKill(false)
                   .Pause();
  // Only a stored 1 counts as on, the same test Flip uses, so the buttons shown match what the
  // next touch will do.
  for (const Switch& s : {WordSound(), SystemSound(), Vibration(), Accent(), ForChild()})
    ShowSwitch(s, s.pref.Read() == 1);
  ShowTranslationChoice();
  ShowInterfaceChoice();
}

void SettingsManager::WordSoundOnOff() { Flip(WordSound()); }
void SettingsManager::SystemSoundOnOff() { Flip(SystemSound()); }
void SettingsManager::VibrationOnOff() { Flip(Vibration()); }
void SettingsManager::AccentOnOff() { Flip(Accent()); }
void SettingsManager::NextTranslation() { StepTranslation(1); }
void SettingsManager::PrevTranslation() { StepTranslation(-1); }
void SettingsManager::NextInterface() { StepInterface(1); }
void SettingsManager::PrevInterface() { StepInterface(-1); }

// Exactly one button of the pair is visible, and it stands for the present state.
void SettingsManager::ShowSwitch(const Switch& s, bool isOn) {
  s.on->SetActive(isOn);
  s.off->SetActive(!isOn);
}

// A value of 1 turns to 0; any other value (0, or one stored by someone else) turns to 1.
void SettingsManager::Flip(const Switch& s) {
  const int value = s.pref.Read() == 1 ? 0 : 1;
  // The buttons, the copy in memory and the store are all set from the one new value, so they
  // agree afterwards whatever was stored before.
  ShowSwitch(s, value == 1);
  // Switches without a copy in memory pass null here and live in the store alone.
  if (s.shared) *s.shared = value;
  s.pref.Write(value);
  // The builders hold the untranslated messages; they are translated here, when shown.
  ShowMessage(engine::Tr(value == 1 ? s.onMessage : s.offMessage));
}

// The choices in order: "as the system" (""), then the twelve languages.
void SettingsManager::StepTranslation(int step) {
  std::vector<std::string> choices{""};
  for (const TranslationLanguage& l : TranslationLanguages()) choices.emplace_back(l.code);
  const int n = static_cast<int>(choices.size());
  // A stored choice that is not in the list gives n. Stepping back from there reaches the last
  // entry, stepping on reaches index 1.
  const int at = static_cast<int>(std::find(choices.begin(), choices.end(), ChosenTranslation()) - choices.begin());
  // Adding n keeps the index from going negative: with 13 choices, a step back from 0 gives (0 - 1
  // + 13) % 13 = 12, the last language, and a step on from 12 gives 0.
  const std::string& chosen = choices[static_cast<std::size_t>((at + step + n) % n)];
  ChooseTranslation(chosen);
  ShowTranslationChoice();
  // The placeholder is filled after translation; the language appears under its own name.
  ShowMessage(chosen.empty() ? engine::Tr("Translations as the system now")
                             : engine::Format(engine::Tr("Translations in {1} now"), {TranslationName(chosen)}));
}

void SettingsManager::ShowTranslationChoice() {
  const std::string chosen = ChosenTranslation();
  SetText(txtTranslation, chosen.empty() ? engine::Tr("As the system") : TranslationName(chosen));
}

// The new language takes effect at once: the screen is opened again, in it.
void SettingsManager::StepInterface(int step) {
  // The list must hold at least one choice, as its size is the divisor below. Stepping wraps round
  // at both ends as in StepTranslation.
  const std::vector<std::string> choices = InterfaceChoices();
  const int n = static_cast<int>(choices.size());
  const int at = static_cast<int>(std::find(choices.begin(), choices.end(), ChosenInterface()) - choices.begin());
  ChooseInterface(choices[static_cast<std::size_t>((at + step + n) % n)]);
  // Comes after the choice is made and before the scene is loaded, since OpenScreen translates its
  // texts while it builds them; loaded first, the screen would still show the old language.
  ApplyInterfaceLanguage();
  engine::LoadScene("settings");
}

// The row's label also says "Interface" in the system's language when that is
// another one, so that a player who reads neither finds the row.
void SettingsManager::ShowInterfaceChoice() {
  SetText(txtInterface, InterfaceName(ChosenInterface()));
  const std::string system = SystemInterfaceCode();
  const std::string label = engine::Tr(kInterfaceLabel);
  // Translates the label with the system language's catalogue, whatever the interface is set to.
  const std::string systemLabel = engine::TrIn(InterfaceCatalogue(system), kInterfaceLabel);
  // Two equal labels are shown once. With an English system the label stands alone, in the
  // language of the interface.
  SetText(txtInterfaceLabel, system == "en" || systemLabel == label ? label : label + " · " + systemLabel);
}

// The text is set before the panel shows, so the previous message is not seen again. Restarting
// also begins the 2.5 seconds anew, so a second message that follows quickly gets its full time.
// The sequence must have been prepared by OpenScreen.
void SettingsManager::ShowMessage(const std::string& message) {
  SetText(txtMessage, message);
  panelInfo->SetActive(true);
  seqMessage.Restart();
}

// "For a child" -----------------------------------------------------------------

void SettingsManager::ForChildOnOff() {
  // Only turning the setting off needs the sum; turning it on happens at once.
  if (IsForChild())
    AskGrownUp();
  else
    Flip(ForChild());
}

// A new sum each time; the answers show in rising order, the right one among them.
void SettingsManager::AskGrownUp() {
  // Each term is drawn from 2 to 9, so the sum lies between 4 and 18 and the smallest answer that
  // can be offered is 4 - 3 = 1.
  const int a = engine::Random::Range(kSumTermMin, kSumTermMax + 1);
  const int b = engine::Random::Range(kSumTermMin, kSumTermMax + 1);
  // Kept in a member because the answer arrives later, in AnswerSum.
  sumAnswer = a + b;
  // The set drops duplicates and keeps rising order. Starting with the right answer makes sure it
  // is offered.
  std::set<int> answers{sumAnswer};
  // Draws until enough different answers are found; a draw that repeats one, such as an offset of
  // 0, adds nothing. For 3 + 4 the set may end as 5, 7, 8, 10.
  while (static_cast<int>(answers.size()) < kAnswers)
    answers.insert(sumAnswer + engine::Random::Range(-kAnswerSpread, kAnswerSpread + 1));
  int i = 0;
  for (int answer : answers) {
    // Object names count from 1, so the counter is raised before it is used.
    const std::string n = std::to_string(++i);
    SetText(panelGrownUp->FindDescendant("txtAnswer" + n), std::to_string(answer));
    // The button carries the answer's value and not its position, so AnswerSum can compare it with
    // the sum directly.
    SetOnlyAction(panelGrownUp->FindDescendant("btnAnswer" + n), "AnswerSum", {answer});
  }
  SetText(txtSum, std::to_string(a) + " + " + std::to_string(b) + " = ?");
  // Shown last, when the sum and all the answers are in place.
  panelGrownUp->SetActive(true);
}

// The panel closes after either answer. A wrong one leaves the setting alone, and the next attempt
// gets a new sum.
void SettingsManager::AnswerSum(int answer) {
  panelGrownUp->SetActive(false);
  // The right answer goes through the same Flip as the other switches, which updates the buttons,
  // stores the value and shows the message.
  if (answer == sumAnswer)
    Flip(ForChild());
  else
    ShowMessage(engine::Tr("Wrong answer: For a child stays on"));
}

// Closes the question without touching the setting or showing a message.
void SettingsManager::CancelSum() { panelGrownUp->SetActive(false); }

// Returns true if the sum was open and has been closed, false if there was nothing to close, so
// the caller can tell whether the request was used up. The message panel does not count; it goes
// away by itself.
bool SettingsManager::CloseOverlay() {
  if (!panelGrownUp->activeSelf()) return false;
  CancelSum();
  return true;
}

// "AnswerSum" is also bound by name in AskGrownUp, so the two strings must match.
MOTMOT_REGISTER(SettingsManager) {
  Screen::Register<SettingsManager>("SettingsManager")
      .Handler("WordSoundOnOff", &SettingsManager::WordSoundOnOff)
      .Handler("SystemSoundOnOff", &SettingsManager::SystemSoundOnOff)
      .Handler("VibrationOnOff", &SettingsManager::VibrationOnOff)
      .Handler("AccentOnOff", &SettingsManager::AccentOnOff)
      .Handler("ForChildOnOff", &SettingsManager::ForChildOnOff)
      .Handler("AnswerSum", &SettingsManager::AnswerSum)
      .Handler("CancelSum", &SettingsManager::CancelSum)
      .Handler("NextTranslation", &SettingsManager::NextTranslation)
      .Handler("PrevTranslation", &SettingsManager::PrevTranslation)
      .Handler("NextInterface", &SettingsManager::NextInterface)
      .Handler("PrevInterface", &SettingsManager::PrevInterface)
      .Object("panelInfo", &SettingsManager::panelInfo)
      .Object("txtMessage", &SettingsManager::txtMessage)
      .Object("btnWordSoundOn", &SettingsManager::btnWordSoundOn)
      .Object("btnWordSoundOff", &SettingsManager::btnWordSoundOff)
      .Object("btnSystemSoundOn", &SettingsManager::btnSystemSoundOn)
      .Object("btnSystemSoundOff", &SettingsManager::btnSystemSoundOff)
      .Object("btnVibrationOn", &SettingsManager::btnVibrationOn)
      .Object("btnVibrationOff", &SettingsManager::btnVibrationOff)
      .Object("btnAccentOn", &SettingsManager::btnAccentOn)
      .Object("btnAccentOff", &SettingsManager::btnAccentOff)
      .Object("btnForChildOn", &SettingsManager::btnForChildOn)
      .Object("btnForChildOff", &SettingsManager::btnForChildOff)
      .Object("panelGrownUp", &SettingsManager::panelGrownUp)
      .Object("txtSum", &SettingsManager::txtSum)
      .Object("txtTranslation", &SettingsManager::txtTranslation)
      .Object("txtInterface", &SettingsManager::txtInterface)
      .Object("txtInterfaceLabel", &SettingsManager::txtInterfaceLabel);
}
