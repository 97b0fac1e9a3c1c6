// The picture-scene learning result (see LearnPremiumResultManager.h).
#include "learn/LearnPremiumResultManager.h"

#include "core/Translation.h"
#include "core/UsageAnalytics.h"
#include "engine/Engine.h"
#include "engine/Messages.h"

namespace {

// Rows of the list, one below the other from the top of the list.
constexpr float kFirstRowY = -150;
// Row i sits at -150 - 300 * i, so the third row is at -750. FitList sizes the list with the same
// step, which keeps rows and height in agreement.
constexpr float kRowStep = 300;

// Counts the objects gone through, postponed ones included. It is an int so that it compares
// directly with row indexes.
int VisitCount() { return static_cast<int>(GlobalsManager::wordPremiumLearntList.size()); }

}  // namespace

// ShowVisitCount must run before ShowWordsLeft: the first picks its sentence by
// practiceMorePremium, which the second may set to 0. The rows are added in visit order, and the
// list is then sized to fit them.
void LearnPremiumResultManager::OpenScreen() {
  activeSceneName = engine::Engine::Get().ActiveSceneName();
  UsageAnalytics::ReportScreen("LearnResult", "MyScreens");
  ShowVisitCount();
  ShowWordsLeft();
  ShowLearntShare();
  for (int i = 0; i < VisitCount(); ++i) AddRow(i, *GlobalsManager::wordPremiumLearntList[static_cast<std::size_t>(i)]);
  FitList(VisitCount());
}

void LearnPremiumResultManager::ShowVisitCount() {
  const int n = VisitCount();
  SetText(txtLearntCount, GlobalsManager::practiceMorePremium
                              ? engine::TrN("You have practised {n} words.", "You have practised {n} words.", n)
                              : engine::TrN("You have learnt {n} new words.", "You have learnt {n} new words.", n));
}

// Words still to learn in the scene; with none left, the practised visit hides the
// bar and the first complete one congratulates and leads back to the scenes.
void LearnPremiumResultManager::ShowWordsLeft() {
  const int group = GlobalsManager::premiumGroup;
  // With 12 objects in the scene and 9 learnt, 3 are left.
  const int left = GlobalsManager::GetPremiumWordsCount(group) - GlobalsManager::GetPremiumLearnWordsCount(group);
  if (left > 0) {
    // A practice visit can leave objects to learn again: with all 12 learnt on entry and one
    // postponed, left is 1, and the scene no longer counts as complete.
    GlobalsManager::practiceMorePremium = 0;
    SetText(txtLeftCount, engine::TrN("There are  {n} words left to learn.", "There are  {n} words left to learn.", left));
  } else if (GlobalsManager::practiceMorePremium) {
    bar->SetActive(false);
    SetText(txtLeftCount, "");
  } else {
    SetText(txtLeftCount, engine::Tr("Congratulations! \n You have learnt all words in the section"));
    // The continue button would otherwise keep its usual action; with everything learnt it goes to
    // the scene list instead.
    ReplaceActions(btnContinue, "LoadScene", {std::string("startPremium")});
  }
}

// The percentage is cut to a whole number, not rounded: 2 of 3 is 66 %.
void LearnPremiumResultManager::ShowLearntShare() {
  // The bar takes the exact fraction and the text a whole number, so for 2 of 3 the bar fills to
  // about 0.667 beside 66 %. Multiplying by 100 before the integer division matters, as 2 / 3
  // alone would give 0. A scene without objects shows 0 in both places and avoids dividing by
  // zero.
  const int group = GlobalsManager::premiumGroup;
  const int learnt = GlobalsManager::GetPremiumLearnWordsCount(group);
  const int total = GlobalsManager::GetPremiumWordsCount(group);
  progressBar->GetComponent<engine::Image>()->fillAmount =
      total > 0 ? static_cast<float>(learnt) / static_cast<float>(total) : 0.f;
  SetText(txtPercentage, engine::Format(engine::Tr("{1} %"), {std::to_string(total > 0 ? learnt * 100 / total : 0)}));
}

// Builds one row from the template wordRowPrefab. _wordRowPrefab holds the row being filled and is
// overwritten by the next call, so after the loop it points to the last row.
void LearnPremiumResultManager::AddRow(int index, const WordPremium& word) {
  _wordRowPrefab = engine::Instantiate(*wordRowPrefab, panelList, false);
  // Row names count from 1, while the index handed to ShowTranslations below counts from 0.
  _wordRowPrefab->name = "wordRowPrefab" + std::to_string(index + 1);
  _wordRowPrefab->rect.anchoredPosition = {0, kFirstRowY - kRowStep * static_cast<float>(index)};
  _wordRowPrefab->Part("imgWord")->SetActive(false);  // the objects live in their scene's picture
  SetText(_wordRowPrefab->Part("txtWord"), GlobalsManager::GetPremiumWordName(word));
  SetText(_wordRowPrefab->Part("txtGender"), GlobalsManager::GetPremiumWordGenderLine(word));
  ShowTranslation(*_wordRowPrefab->Part("txtTranslate"), word);
  SetOnlyAction(_wordRowPrefab->Part("btnListen"), "PlayWord", {GlobalsManager::appLanguage, word.wordID});
  // The row remembers its place in wordPremiumLearntList, not the word itself, so the list must
  // keep its order while this screen is open.
  SetOnlyAction(_wordRowPrefab->Part("btnTranslation"), "ShowTranslations", {index});
}

// The height is one step more than the rows need, which leaves room below the last one: three rows
// give 300 * 3 + 300 = 1200, with the last row at -750.
void LearnPremiumResultManager::FitList(int rows) {
  panelList->rect.sizeDelta = {0, kRowStep * static_cast<float>(rows) + kRowStep};
  // Scrolls to the top, where the first row is. This follows the resize because the position is a
  // share of the scrollable height.
  panelScroll->GetComponent<engine::ScrollRect>()->SetVerticalNormalizedPosition(1);
}

void LearnPremiumResultManager::ShowTranslations(int itemNo) {
  // The index arrives through a handler, so one outside the visit's list is ignored.
  if (itemNo < 0 || itemNo >= VisitCount()) return;
  detailCard->ShowTranslations(*GlobalsManager::wordPremiumLearntList[static_cast<std::size_t>(itemNo)]);
}

void LearnPremiumResultManager::PlayWord(std::string language, int wordID) {
  soundmanager->PlayWord(language, wordID);
}

// The names in Parts are the ones AddRow asks for with Part(), so a part added to the row belongs
// in both places.
MOTMOT_REGISTER(LearnPremiumResultManager) {
  Screen::Register<LearnPremiumResultManager>("LearnPremiumResultManager")
      .Handler("ShowTranslations", &LearnPremiumResultManager::ShowTranslations)
      .Handler("PlayWord", &LearnPremiumResultManager::PlayWord)
      .Field("wordRowPrefab", &LearnPremiumResultManager::wordRowPrefab)
      .Parts("wordRowPrefab", {"imgWord", "txtWord", "txtGender", "txtTranslate", "btnListen", "btnTranslation"})
      .Field("soundmanager", &LearnPremiumResultManager::soundmanager)
      .Field("detailCard", &LearnPremiumResultManager::detailCard)
      .Object("panelContent", &LearnPremiumResultManager::panelContent)
      .Object("txtLearntCount", &LearnPremiumResultManager::txtLearntCount)
      .Object("txtLeftCount", &LearnPremiumResultManager::txtLeftCount)
      .Object("progressBar", &LearnPremiumResultManager::progressBar)
      .Object("txtPercentage", &LearnPremiumResultManager::txtPercentage)
      .Object("btnContinue", &LearnPremiumResultManager::btnContinue)
      .Object("panelList", &LearnPremiumResultManager::panelList)
      .Object("panelScroll", &LearnPremiumResultManager::panelScroll)
      .Object("bar", &LearnPremiumResultManager::bar);
}
