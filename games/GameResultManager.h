// The result screens of a falling-words set ("gameFallResult"), of a quiz set
// ("gameQuizResult") and of a listening set ("gameListenResult"), which differ
// only in their rules: the headline tells an
// ordinary checkpoint from the category's last set ("Double points", whose continue
// leads to the game category list), the points of the set, and one row per word
// of the set (picture, name, translation line) that opens the word's detail card.
#pragma once
#include <string>

#include "core/GlobalsManager.h"
#include "core/Screen.h"
#include "core/SoundManager.h"
#include "widgets/DetailCard.h"

// What the two result screens do differently.
struct ResultRules {
  int gameType;             // GameType::Fall, Quiz or Listen: the game whose category test decides the headline
  std::string screenEvent;  // analytics event of the first frame
  std::string title;  // of "appTitle": an English text whose "{1}" is the category's name
  WordList* words;          // the set just played
  int setPoints;            // points of an ordinary set
  float firstRowY;          // anchored y of the first row; each next row 300 lower
  bool sizesList;           // the rows' parent is "panelList", sized to the rows and scrolled to the top
};

class GameResultManager : public Screen {
 public:
  static constexpr float kRowStep = 300;

  engine::GameObject* wordRowPrefab = nullptr;
  engine::GameObject* _wordRowPrefab = nullptr;
  engine::GameObject* panelContent = nullptr;
  engine::GameObject* panelList = nullptr;  // quiz screens only
  engine::GameObject* panelScroll = nullptr;
  engine::GameObject* btnContinue = nullptr;
  engine::GameObject* txtGame = nullptr;
  engine::GameObject* iconCheckpoint = nullptr;
  engine::GameObject* iconVictory = nullptr;
  engine::GameObject* txtPoints = nullptr;
  engine::GameObject* appTitle = nullptr;
  SoundManager* soundmanager = nullptr;
  DetailCard* detailCard = nullptr;

  // Opens the detail card for row `itemNo` of the set.
  void ShowTranslations(int itemNo);
  void PlayWord(std::string language, int wordID);

  template <class T>
  static engine::Registry::Builder<T> Register(const std::string& name);

 protected:
  virtual const ResultRules& Rules() const = 0;
  std::string ScreenEvent() const final { return Rules().screenEvent; }
  std::string ParentScene() const final { return "gameCategory"; }
  bool CloseOverlay() final;
  void OpenScreen() final;

 private:
  void ShowTitle();
  void ShowKindOfResult();
  void AddRow(int index, const Word& word);
  void FitList(int rows);
};

class GameFallResultManager final : public GameResultManager {
 protected:
  const ResultRules& Rules() const override;
};

class GameQuizResultManager final : public GameResultManager {
 protected:
  const ResultRules& Rules() const override;
};

// The listening quiz's result screen ("gameListenResult"): the quiz's, by its own rules.
class GameListenResultManager final : public GameResultManager {
 protected:
  const ResultRules& Rules() const override;
};

template <class T>
engine::Registry::Builder<T> GameResultManager::Register(const std::string& name) {
  auto type = Screen::Register<T>(name);
  type.Handler("ShowTranslations", static_cast<void (T::*)(int)>(&GameResultManager::ShowTranslations))
      .Handler("PlayWord", static_cast<void (T::*)(std::string, int)>(&GameResultManager::PlayWord))
      .Field("wordRowPrefab", static_cast<engine::GameObject* T::*>(&GameResultManager::wordRowPrefab))
      .Parts("wordRowPrefab", {"imgWord", "btnTranslation", "txtWord", "txtTranslate", "txtGender", "groupGender"})
      .Field("soundmanager", static_cast<SoundManager* T::*>(&GameResultManager::soundmanager))
      .Field("detailCard", static_cast<DetailCard* T::*>(&GameResultManager::detailCard))
      .Object("panelContent", &GameResultManager::panelContent)
      .Object("panelScroll", &GameResultManager::panelScroll)
      .Object("btnContinue", &GameResultManager::btnContinue)
      .Object("txtGame", &GameResultManager::txtGame)
      .Object("iconCheckpoint", &GameResultManager::iconCheckpoint)
      .Object("iconVictory", &GameResultManager::iconVictory)
      .Object("txtPoints", &GameResultManager::txtPoints)
      .Object("appTitle", &GameResultManager::appTitle);
  return type;
}
