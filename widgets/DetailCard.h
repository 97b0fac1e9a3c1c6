// The translation detail card: one word in all twelve languages, each line with a
// listen button that plays that language's recording, the word in the language
// being learnt with its own listen and favourite buttons, and a close button. The
// language the player chose for translations (settings) heads the lines.
//
// The card is one object of the host scene, made from the part
// scenes/parts/detailCard.json and hidden until a host opens it. The host holds
// the card as a scene field and asks it to show a word; the card plays, toggles,
// saves and closes by itself. Opening a word while the card is open shows the new
// word on the same card, so two cards never stack.
//
// How a host uses it:
//
//   scene file:  { "name": "detailCard", "like": "parts/detailCard" }  (last, so it lies on top)
//                "controller": { ..., "fields": { "detailCard": "detailCard" } }
//   host:        DetailCard* detailCard = nullptr;
//                void ShowTranslations(int itemNo) { detailCard->ShowTranslations(*list[itemNo]); }
//                bool CloseOverlay() override { return detailCard->CloseTranslations(); }  // the back key
//   registration: .Field("detailCard", &Host::detailCard)
//                 .Handler("ShowTranslations", &Host::ShowTranslations)
//
// A `Word` is shown with its picture and saved with all words; a `WordPremium`
// without a picture and saved with all picture-scene words. Without a picture the
// name block moves up into the picture's place. Under the language lines the card
// shows what the answer history knows of the word: its review box, how often it
// was seen, its right and wrong answers and when it was last met. A host that reports the
// card sets `analyticsEvents`: "showTranslations" is then logged on opening and
// "favoriteHandler" on each toggle (the game result screens do).
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/GlobalsManager.h"
#include "core/WordLanguages.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Resources.h"

class SoundManager;

class DetailCard : public engine::Behaviour {
 public:
  // The objects of the card its code looks up (the part scenes/parts/detailCard has them).
  static std::vector<std::string> PartNames();
  static constexpr int kLanguages = kTranslationLanguages;
  // Where the first visible language line sits, and the step to the next one.
  static constexpr engine::Vec2 groupLocationOriginal{-70, 1550};
  static constexpr engine::Vec2 locationAdd{0, -140};
  // How far the name block rises when the card shows no picture.
  static constexpr float kNameRiseWithoutPicture = 380;

  // Set in the part.
  engine::Sprite favoriteIcon;
  engine::Sprite unfavoriteIcon;
  SoundManager* soundManager = nullptr;
  // Set by the host.
  bool analyticsEvents = false;

  // Called after each favourite toggle, once the new state is saved (a host that
  // shows the state elsewhere too refreshes it here).
  std::function<void()> onFavoriteChanged;

  // Shows the card for `word`, replacing the word of a card already open.
  void ShowTranslations(Word& word);
  void ShowTranslations(WordPremium& word);
  // Hides the card; true when it was open.
  bool CloseTranslations();
  // Toggles and saves the shown word's favourite state.
  void FavoriteHandlerDetail();
  void PlayWord(std::string language, int wordID);
  void Close() { CloseTranslations(); }

  bool IsOpen() const;

  void Awake() override;

 private:
  struct Line {
    engine::GameObject* group = nullptr;
    engine::GameObject* label = nullptr;
    engine::GameObject* listen = nullptr;
  };

  template <class Record>
  void Open(Record& word, const std::string& learntName);
  void ShowFavorite();
  void ShowPicture(const engine::Sprite& picture);
  void ShowGender(const std::string& line);
  void ShowStatistics(int wordID);
  engine::GameObject* Child(const std::string& name) const;
  int* FavoriteStatus() const;
  void SaveShownList() const;
  void LogEvent(const std::string& event) const;

  engine::GameObject* groupPicture = nullptr;
  engine::GameObject* groupName = nullptr;
  engine::GameObject* imgDetail = nullptr;
  engine::GameObject* txtDetail = nullptr;
  engine::GameObject* txtGender = nullptr;
  engine::GameObject* btnListen = nullptr;
  engine::GameObject* btnFavorite = nullptr;
  engine::GameObject* btnDetailClose = nullptr;
  engine::GameObject* txtStatBox = nullptr;
  engine::GameObject* txtStatSeen = nullptr;
  engine::GameObject* txtStatAnswers = nullptr;
  engine::GameObject* txtStatLast = nullptr;
  engine::Vec2 namePlace_{};
  std::array<Line, kLanguages> lines_{};
  std::variant<std::monostate, Word*, WordPremium*> shown_;
};
