// The frame the three word games share around their turns: the progress bar,
// the checkpoint (statuses, points, missions, the win animation), the reward
// panel of a lost turn, continuing that turn by paying coins, and the ways out.
// Each game controller derives from it and supplies its rules and its part of
// each step (which words are done, which play objects hide, how a turn resumes).
#pragma once
#include <string>

#include "core/Screen.h"
#include "engine/Registry.h"
#include "engine/Tween.h"

class SoundManager;

// What differs between the games in the frame.
struct GameRules {
  int gameType;                // GameType::Fall, Quiz or Type
  int section;                 // the Section code the game selects when it starts
  int setPoints;               // points of a set, doubled when it completes the category
  int missionID;               // the game's mission, advanced by the points of a set
  std::string sceneName;       // the game's own scene, loaded again by RestartGame
  std::string screenEvent;     // analytics event of the first frame
  std::string userProperty;    // analytics property set at the checkpoint ("" for none)
  bool backKeyResultAtCheckpoint;  // the back key leads to "result" while the checkpoint shows
  bool finishSoundAfterTexts;      // the finish sound plays once the checkpoint texts are set
  bool backShownAfterWin;          // the win animation shows "btnBack" again
  bool pausesWhenAway = false;     // a timed game: held while the window is away
};

class GameFrame : public Screen {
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
  engine::GameObject* txtCoinsCount = nullptr;  // the reward panel's "You have n coins"
  engine::GameObject* panelPause = nullptr;     // timed games: shown while held
  engine::GameObject* txtPause = nullptr;

  int currentItem = 1;
  // Correct answers that reach the checkpoint: the set's size, at most the game's set count.
  int setCount = 0;
  engine::Sequence seqWin = engine::Sequence::None();

  void UseCoins();
  void RestartGame();

  // Registers a game type with the handlers and scene objects of the frame.
  template <class T>
  static engine::Registry::Builder<T> Register(const std::string& name) {
    auto type = Screen::Register<T>(name);
    type.Handler("UseCoins", static_cast<void (T::*)()>(&GameFrame::UseCoins))
        .Handler("RestartGame", static_cast<void (T::*)()>(&GameFrame::RestartGame))
        .Object("txtPanel", &GameFrame::txtPanel)
        .Object("txtWord", &GameFrame::txtWord)
        .Object("panelBar", &GameFrame::panelBar)
        .Object("progressBar", &GameFrame::progressBar)
        .Object("emptyBar", &GameFrame::emptyBar)
        .OptionalObject("txtBar", &GameFrame::txtBar)
        .Object("panelReward", &GameFrame::panelReward)
        .Object("btnUseCoins", &GameFrame::btnUseCoins)
        .Object("txtCoinsCount", &GameFrame::txtCoinsCount)
        .Object("checkpoint", &GameFrame::checkpoint)
        .Object("txtCheckpoint", &GameFrame::txtCheckpoint)
        .Object("imgPoints", &GameFrame::imgPoints)
        .Object("txtPoints", &GameFrame::txtPoints)
        .Object("btnBack", &GameFrame::btnBack)
        .Object("btnContinue", &GameFrame::btnContinue)
        .OptionalObject("txtCoins", &GameFrame::txtCoins)
        .OptionalObject("panelPause", &GameFrame::panelPause)
        .OptionalObject("txtPause", &GameFrame::txtPause);
    return type;
  }

 protected:
  // The game's start: selects the game, picks its set, starts the frame and the
  // first turn; a game with nothing to play goes back to the start screen.
  void OpenScreen() final;
  void UpdateScreen() final;
  void OnBackKey() final;
  std::string ScreenEvent() const final { return Rules().screenEvent; }

  virtual const GameRules& Rules() const = 0;
  // Picks the game's words for the session; returns how many right answers reach
  // the checkpoint (0 when there is nothing to play).
  virtual int PickSet() = 0;
  // Plays the first turn once the frame has started.
  virtual void FirstTurn() = 0;
  virtual SoundManager* Sounds() const = 0;
  // Sets the game's status field of every word of the set to 1.
  virtual void MarkSetDone() = 0;
  // Hides what the game shows during a turn (at the checkpoint and on a lost turn).
  virtual void HidePlayObjects() = 0;
  // Plays the lost turn again after the player paid to continue.
  virtual void ResumeTurn() = 0;
  // The game's own every-frame step (its keyboard, for one).
  virtual void UpdateGame() {}

  // A correct pick: the bar and its label take `currentItem`, which then advances.
  // True when the set is complete.
  bool AdvanceProgress();
  // Records one answer of the turn in the answer history, under AnswerMode().
  void RecordAnswer(int wordID, bool right, bool tolerant = false);
  // The history mode of the turn being played: by default the game's own.
  virtual const std::string& AnswerMode() const;
  // True when the set just done leaves no word of the category to do in this
  // game, which doubles the set's points.
  virtual bool SetCompletesCategory() const;
  void ReachCheckpoint();
  void OpenRewardPanel();
  void ShowCoins();

 private:
  // Session start: the checkpoint and reward panels hidden, the bar at zero (of
  // `count`) and the win sequence built.
  void StartFrame(int count);
  void BuildWinSequence();
  void ResumeAfterPayment();
  void PayCheckpoint(int gain);
  void ShowCheckpoint(int gain, bool doubled);
  void ReportWordsDone();
  std::string BackKeyScene() const;
  // A timed game holds its clock while the window is away and goes on after a
  // countdown of a few real seconds once it is back. True while held.
  bool FollowWindow();
  void HoldClock();
  void CountDownToResume();

  bool held_ = false;
  double resumeLeft_ = 0;
};
