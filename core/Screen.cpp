// The screen base (see Screen.h).
#include "core/Screen.h"

#include <utility>

#include "core/GlobalsManager.h"
#include "core/Translation.h"
#include "core/UsageAnalytics.h"
#include "core/WordMedia.h"
#include "engine/Engine.h"

void Screen::Start() {
  const std::string event = ScreenEvent();
  if (!event.empty()) UsageAnalytics::LogScreenEvent(event);
  OpenScreen();
}

void Screen::Update() {
  // CloseOverlay runs only on a press, and OnBackKey only when it closed nothing, so one press
  // never does both. UpdateScreen still follows in the same frame.
  if (engine::Engine::Get().GetBackKeyDown() && !CloseOverlay()) OnBackKey();
  UpdateScreen();
}

void Screen::LoadScene(std::string sceneName) { engine::LoadScene(sceneName); }

void Screen::BackButton() { LoadScene(ParentScene()); }

void Screen::SetText(engine::GameObject* label, const std::string& text) {
  label->GetComponent<engine::Text>()->text = text;
}

void Screen::ShowWordPicture(engine::GameObject* image, int wordID) {
  auto* picture = image->GetComponent<engine::Image>();
  picture->sprite = WordPicture(wordID);
  // Set in both directions, so an image switched off for a word without a picture comes back for
  // the next word.
  picture->enabled = !picture->sprite.empty();
}

void Screen::ShowWordCard(engine::GameObject* card, const Word& word) {
  engine::GameObject* picture = card->Part("imgWord");
  ShowWordPicture(picture, word.wordID);
  SetText(card->Part("txtWord"), GlobalsManager::GetWordName(word));
  SetText(card->Part("txtGender"), GlobalsManager::GetWordGenderLine(word));
  ShowTranslation(*card->Part("txtTranslate"), word);
  // The handler is bound by name on this screen, so a screen that shows cards needs a `PlayWord`
  // handler taking a language and a word ID.
  SetOnlyAction(card->Part("btnListen"), "PlayWord", {GlobalsManager::appLanguage, word.wordID});
  SetOnlyAction(picture, "PlayWord", {GlobalsManager::appLanguage, word.wordID});
}

void Screen::SetOnlyAction(engine::GameObject* button, const std::string& handler, std::vector<engine::Arg> args) {
  auto* clicks = button->GetComponent<engine::Button>();
  // Clearing first keeps a refilled card from stacking listeners, which would play earlier words
  // too.
  clicks->RemoveAllListeners();
  clicks->AddListener(engine::Registry::Bind(this, handler, std::move(args)));
}

void Screen::ReplaceActions(engine::GameObject* button, const std::string& handler, std::vector<engine::Arg> args) {
  button->GetComponent<engine::Button>()->RemoveAllActions();
  SetOnlyAction(button, handler, std::move(args));
}

void Screen::FillBar(engine::GameObject* bar, const engine::GameObject* track, int done, int total) {
  // The casts come before the division because whole numbers would give 0 for 3 of 4; here the
  // share is 0.75, or 150 on a track 200 wide. The bar stays within its track while done lies
  // between 0 and total.
  float share = total > 0 ? static_cast<float>(done) / static_cast<float>(total) : 0.f;
  bar->rect.sizeDelta.x = track->rect.sizeDelta.x * share;
}

std::string Screen::Ratio(int done, int total) { return std::to_string(done) + " / " + std::to_string(total); }
