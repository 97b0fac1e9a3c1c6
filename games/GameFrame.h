// The frame the three word games share around their turns: the progress bar,
// the checkpoint (statuses, points, missions, the win animation), the reward
// panel of a lost turn, continuing that turn by paying coins, and the ways out.
// Each game controller derives from it and supplies its rules and its part of
// each step (which words are done, which play objects hide, how a turn resumes).
#pragma once
#include <string>

#include "engine/Behaviour.h"
#include "engine/Registry.h"
#include "engine/Tween.h"

class SoundManager;

// What differs between the games in the frame.
struct GameRules {
  int gameType;                // 1 falling words, 2 picture quiz, 3 spelling
  int setPoints;               // points of a set, doubled when it completes the category
  int missionID;               // the game's mission, advanced by the points of a set
  std::string sceneName;       // the game's own scene, loaded again by RestartGame
  std::string screenEvent;     // analytics event of the first frame
  std::string userProperty;    // analytics property set at the checkpoint
  bool backKeyResultAtCheckpoint;  // the back key leads to "result" while the checkpoint shows
  bool finishSoundAfterTexts;      // the finish sound plays once the checkpoint texts are set
  bool backShownAfterWin;          // the win animation shows "btnBack" again
};

class GameFrame : public engine::Behaviour {
 public:
  engine::GameObject* txtPanel = nullptr;
  engine::GameObject* txtWord = nullptr;
  engine::GameObject* panelBar = nullptr;
  engine::GameObject* progressBar = nullptr;
  engine::GameObject* emptyBar = nullptr;
  engine::GameObject* txtBar = nullptr;  // falling words and quiz only
  engine::GameObject* panelReward = nullptr;
  engine::GameObject* btnUseCoins = nullptr;
  engine::GameObject* checkpoint = nullptr;
  engine::GameObject* txtCheckpoint = nullptr;
  engine::GameObject* imgPoints = nullptr;
  engine::GameObject* txtPoints = nullptr;
  engine::GameObject* btnBack = nullptr;
  engine::GameObject* btnContinue = nullptr;
  engine::GameObject* txtCoins = nullptr;  // the coin balance, where the scene shows it

  int currentItem = 1;
  // Correct answers that reach the checkpoint: the set's size, at most the game's set count.
  int setCount = 0;
  engine::Sequence seqWin = engine::Sequence::None();

  void Awake() override;
  void Update() override;

  void UseCoins();
  void RestartGame();
  void BackButton();
  void LoadScene(std::string sceneName);

  // Registers the frame's handlers for a game type T.
  template <class T>
  static void RegisterFrameHandlers(engine::Registry::Builder<T>& type) {
    type.Handler("UseCoins", static_cast<void (T::*)()>(&GameFrame::UseCoins))
        .Handler("RestartGame", static_cast<void (T::*)()>(&GameFrame::RestartGame))
        .Handler("BackButton", static_cast<void (T::*)()>(&GameFrame::BackButton))
        .Handler("LoadScene", static_cast<void (T::*)(std::string)>(&GameFrame::LoadScene));
  }

 protected:
  virtual const GameRules& Rules() const = 0;
  virtual SoundManager* Sounds() const = 0;
  // Sets the game's status field of every word of the set to 1.
  virtual void MarkSetDone() = 0;
  // Hides what the game shows during a turn (at the checkpoint and on a lost turn).
  virtual void HidePlayObjects() = 0;
  // Plays the lost turn again after the player paid to continue.
  virtual void ResumeTurn() = 0;

  // Session start: the screen event, the checkpoint and reward panels hidden,
  // the bar at zero (of `count`) and the win sequence built.
  void StartFrame(int count);
  // A correct pick: the bar and its label take `currentItem`, which then advances.
  // True when the set is complete.
  bool AdvanceProgress();
  void ReachCheckpoint();
  void OpenRewardPanel();
  void ShowCoins();

 private:
  void BuildWinSequence();
  void ResumeAfterPayment();
  void SetBarWidth(float width);
  void PayCheckpoint(int gain);
  void ShowCheckpoint(int gain, bool doubled);
  void ReportWordsDone();
  std::string BackKeyScene() const;
};
