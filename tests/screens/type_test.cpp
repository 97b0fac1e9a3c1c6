// Screen tests of the spelling game "gameType": the letter buttons of a name,
// right letters flying to the word line, wrong letters and the heart, the time
// limit, the checkpoint settled once, continuing a lost word, and spelling from
// the keyboard.
#include <set>
#include <string>
#include <vector>

#include "ScreenTest.h"
#include "core/AnswerHistory.h"
#include "core/Records.h"
#include "engine/SceneLoader.h"
#include "engine/Utf8.h"
#include "games/GameTypeManager.h"

namespace {

// How long a right letter flies to the word line. The position moves on at the press, but txtWord
// shows the letter only after this time.
constexpr double kFlightSeconds = 0.35;
constexpr double kCheckpointSeconds = 1.4;  // the last letter's flight and a second
// How long a wrong letter shakes in red. The heart or the word is lost when the shake ends, not at
// the press.
constexpr double kShakeSeconds = 0.35;

// Tests here first narrow the unspelt words with OnlyUnspelt, so the game's free choice of a word
// cannot change the outcome, and then open the scene. Letters are pressed by character: the
// helpers look the button up in the manager's own letters, since the buttons come in shuffled
// order. After each press a test waits for the flight or the shake before it reads the result.
class TypeTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Section 4 is the spelling game, the same number that the start screen's button selects. The
    // word list is filled after this call, so tests can change words before they open the scene.
    ChooseFirstCategory(4);
  }
  void Fresh() {
    ScreenTest::SetUp();
    ChooseFirstCategory(4);
  }

  // Looks the manager up at each call, because it belongs to the active scene. Do not keep the
  // reference across Open or Fresh.
  GameTypeManager& Type() {
    auto* type = engine::Engine::Get().ActiveScene()->FindBehaviourOfType<GameTypeManager>();
    EXPECT_NE(type, nullptr);
    return *type;
  }
  // Ids count from 1 and the vector from 0, so word 1 is at index 0.
  static Word& WordAt(int wordID) { return *GlobalsManager::wordList[wordID - 1]; }
  static void Rename(int wordID, const std::string& name) {
    *WordNameField(WordAt(wordID), GlobalsManager::fieldLanguage) = name;
  }
  // Leaves `wordIDs` the only words of the category not yet spelt, all named `name`.
  static void OnlyUnspelt(std::vector<int> wordIDs, const std::string& name) {
    // Marks the whole list as spelt, then frees the given words. The number of ids matters: a
    // single one is the category's last word and pays double, while two leave a word over and give
    // an ordinary checkpoint.
    for (const auto& w : GlobalsManager::wordList) w->typeStatus = 1;
    for (int id : wordIDs) {
      WordAt(id).typeStatus = 0;
      Rename(id, name);
    }
  }
  // The button index of `letter` (one character, UTF-8); -1 when there is none.
  int ButtonOf(const std::string& letter) {
    const GameTypeManager& type = Type();
    for (std::size_t i = 0; i < type.letters.size(); ++i)
      if (engine::EncodeUtf8(type.letters.substr(i, 1)) == letter) return static_cast<int>(i);
    return -1;
  }
  std::string Button(const std::string& letter) { return "btnLetter" + std::to_string(ButtonOf(letter)); }
  void Press(const std::string& letter) { Run("click panelContent/" + Button(letter)); }
  // Presses the letters of `text` one by one, letting each fly.
  void Spell(const std::string& text) {
    // Goes by code points, not bytes, so an accented letter is one press. A letter that occurs
    // again is looked up again each time.
    for (char32_t c : engine::DecodeUtf8(text)) {
      Press(engine::EncodeUtf8(std::u32string(1, c)));
      Run("wait " + std::to_string(kFlightSeconds));
    }
  }
  // Any letter of the buttons other than the one expected next.
  std::string WrongLetter() {
    // The answer depends on the position reached: a letter that is wrong now may be the right one
    // later. Asked twice at the same position it returns the same letter, so two calls can spend
    // the heart and then lose the word on one button.
    const GameTypeManager& type = Type();
    for (char32_t c : type.letters)
      if (c != type.name[type.currentPos]) return engine::EncodeUtf8(std::u32string(1, c));
    // Reached when the name consists of one distinct letter, such as "猫", whose only button is the
    // right one.
    ADD_FAILURE() << "no wrong letter to press";
    return "";
  }
  engine::Color ColorOf(const std::string& letter) {
    return engine::Find("panelContent/" + Button(letter))->GetComponent<engine::Image>()->color;
  }
  std::string CountOf(const std::string& letter) {
    return engine::Find("panelContent/" + Button(letter))->Find("txtCount")->GetComponent<engine::Text>()->text;
  }
  static engine::Color Hex(const char* hex) { return *engine::ParseColor(hex); }
};

TEST_F(TypeTest, TheWordShowsItsPictureAndOneButtonPerDistinctLetterInAGridOfFour) {
  GlobalsManager::useCloudServices = true;
  Open("gameType");
  GameTypeManager& type = Type();
  EXPECT_EQ(GlobalsManager::selectedGameType, 3);
  EXPECT_EQ(GlobalsManager::selectedSection, 4);
  EXPECT_TRUE(Logged("event sceneType"));
  // The words are not narrowed here, so the one chosen is not fixed. The checks that follow take
  // their expected values from the manager's word instead of a constant.
  EXPECT_TRUE(type.word->wordID >= 1 && type.word->wordID <= 5) << type.word->wordID;
  EXPECT_EQ(engine::Find("imgWord")->GetComponent<engine::Image>()->sprite.path,
            "words/images/" + std::to_string(type.word->wordID));
  EXPECT_EQ(TextOf("txtWord"), "?");
  EXPECT_EQ(Width("progressBar"), 0);
  EXPECT_EQ(engine::EncodeUtf8(type.name), GlobalsManager::GetWordName(*type.word));
  // The set drops repeated letters, so its size is the number of buttons expected.
  std::set<char32_t> distinct(type.name.begin(), type.name.end());
  EXPECT_EQ(type.letters.size(), distinct.size());
  for (std::size_t i = 0; i < type.letters.size(); ++i) {
    engine::GameObject* button = engine::Find("panelContent/btnLetter" + std::to_string(i));
    ASSERT_NE(button, nullptr) << i;
    EXPECT_EQ(button->tag, "letters");
    // Four columns 300 apart, filled row by row. Index 5 is column 1 of the second row: x is 1100
    // + 300 = 1400 and y is 100 - 600 = -500.
    EXPECT_FLOAT_EQ(button->rect.anchoredPosition.x, 1100 + 300 * static_cast<float>(i % 4));
    EXPECT_FLOAT_EQ(button->rect.anchoredPosition.y, 100 - 300 * static_cast<float>(i / 4 + 1));
  }
  EXPECT_EQ(engine::Find("panelContent/btnLetter" + std::to_string(type.letters.size())), nullptr);
}

TEST_F(TypeTest, ADoubleLetterShowsItsCountAndFliesACopyFirst) {
  OnlyUnspelt({3}, "sheep");
  Open("gameType");
  // "sheep" has five letters but four distinct ones; the count on the e button stands for the
  // second e.
  EXPECT_EQ(Type().letters.size(), 4u);
  EXPECT_EQ(CountOf("e"), "2");
  EXPECT_EQ(CountOf("s"), "");
  Spell("sh");
  // The path is kept, since the test later has to show that this very button is gone.
  const std::string e = Button("e");
  Press("e");
  EXPECT_NE(engine::Find("panelContent/btnLetterCopy"), nullptr) << "the first e flies a copy";
  // With one e left the count disappears instead of showing 1, just like a letter that occurs
  // once.
  EXPECT_EQ(CountOf("e"), "");
  Run("wait " + std::to_string(kFlightSeconds));
  EXPECT_EQ(engine::Find("panelContent/btnLetterCopy"), nullptr);
  ASSERT_NE(engine::Find("panelContent/" + e), nullptr) << "the button stays for the second e";
  Spell("e");
  EXPECT_EQ(engine::Find("panelContent/" + e), nullptr) << "the second e flies the button itself";
  EXPECT_EQ(TextOf("txtWord"), "shee");
  // Four of the five letters have landed, so the bar counts letters of the name and not buttons.
  EXPECT_FLOAT_EQ(Width("progressBar"), Width("emptyBar") * 4 / 5);
}

TEST_F(TypeTest, TheButtonsNeverComeInTheNamesOwnOrder) {
  // None of these names repeats a letter, so the string of buttons could equal the name. "ab" is
  // the hardest: it has two orders, and a plain shuffle would give the name itself half the time,
  // passing eight sessions with a chance of 1 in 256.
  for (const char* name : {"chat", "ab", "le chat"}) {
    for (int session = 0; session < 8; ++session) {
      SCOPED_TRACE(std::string(name) + " #" + std::to_string(session));
      Fresh();
      OnlyUnspelt({1}, name);
      Open("gameType");
      EXPECT_NE(engine::EncodeUtf8(Type().letters), name);
    }
  }
}

TEST_F(TypeTest, NamesAreSpeltLetterByLetterSpacesAndAccentsIncluded) {
  struct Case {
    const char* name;
    const char* spelt;  // the name as stored, before trimming
  };
  // The second name is stored with spaces around it, which must not become letters, while its
  // apostrophe does. The third has a single letter, so its one button necessarily stands in the
  // name's own order and the game must still open.
  for (Case c : {Case{"polar bear", "polar bear"}, Case{"l'éléphant", "  l'éléphant "}, Case{"猫", "猫"}}) {
    SCOPED_TRACE(c.name);
    Fresh();
    OnlyUnspelt({7}, c.spelt);
    Open("gameType");
    EXPECT_EQ(GlobalsManager::GetWordName(WordAt(7)), c.name) << "the name is trimmed and written back";
    const bool hasSpace = std::string(c.name).find(' ') != std::string::npos;
    EXPECT_EQ(Type().letters.find(U' ') != std::u32string::npos, hasSpace) << "a space is a letter with its own button";
    if (hasSpace) {
      // Only the button shows the sign; the word line gets a real space, as the comparison of
      // txtWord with the whole name shows.
      EXPECT_EQ(engine::Find("panelContent/" + Button(" "))->Find("txtLetter")->GetComponent<engine::Text>()->text, "\u2423")
          << "the space's button shows a visible sign";
    }
    Spell(c.name);
    Run("wait " + std::to_string(kCheckpointSeconds));
    EXPECT_TRUE(Visible("checkpoint"));
    EXPECT_EQ(TextOf("txtWord"), c.name);
    EXPECT_EQ(StoredStatus(7, "typeStatus"), 1);
  }
}

TEST_F(TypeTest, AWrongLetterCostsTheHeartAndTheSecondLosesTheWord) {
  // Two words stay open so that the loss and the continue are those of an ordinary word and not of
  // the category's last one.
  OnlyUnspelt({1, 2}, "chat");
  GlobalsManager::vibrationStatus = 1;
  Open("gameType");
  const std::string wrong = WrongLetter();
  Press(wrong);
  // Checked before the wait, since the red lasts only as long as the shake and the normal colour
  // is back afterwards.
  EXPECT_EQ(ColorOf(wrong), Hex("#D64545"));
  EXPECT_EQ(audio_->PlayedClips().back(), "sounds/wrong");
  EXPECT_EQ(services_->haptics, 1);
  Run("wait " + std::to_string(kShakeSeconds));
  EXPECT_EQ(ColorOf(wrong), Hex("#3D5A80"));
  EXPECT_FALSE(Visible("heart1"));
  // The game starts with one heart. The first mistake takes it and play goes on at the same
  // position; the next one finds no heart and loses the word.
  EXPECT_EQ(Type().heartCount, 0);
  EXPECT_FALSE(Visible("panelReward"));
  EXPECT_EQ(Type().currentPos, 0);

  Press(wrong);
  Run("wait " + std::to_string(kShakeSeconds));
  EXPECT_TRUE(Visible("panelReward"));
  EXPECT_EQ(TextOf("txtCoinsCount"), "You have 20 coins");
  // The letters stay on the panel behind the reward but are locked, so the lost word cannot be
  // spelt further.
  EXPECT_FALSE(engine::Find("panelContent/" + Button(wrong))->GetComponent<engine::Button>()->interactable);
  EXPECT_FALSE(Visible("imgWord") || Visible("txtPanel") || Visible("panelBar") || Visible("imgCounter"));
  EXPECT_FALSE(Visible("groupCard")) << "no empty card behind the reward panel";
  EXPECT_EQ(services_->haptics, 2);

  // Changed while the game is running: the next press must already respect it, without a new
  // opening.
  GlobalsManager::vibrationStatus = 0;
  Run("click btnUseCoins");
  Run("frames 1");
  EXPECT_FALSE(Visible("panelReward"));
  EXPECT_TRUE(Visible("imgWord") && Visible("groupCard") && Visible("txtPanel"));
  EXPECT_EQ(ColorOf(wrong), Hex("#3D5A80"));
  Press(wrong);
  EXPECT_EQ(services_->haptics, 2) << "no pulse with vibration off";
  // A continue gives back the word but not the heart, so a single mistake is now enough to lose it
  // again.
  Run("wait " + std::to_string(kShakeSeconds));
  EXPECT_TRUE(Visible("panelReward")) << "no heart is left after a continue";
}

// The settings screen's hint promises a pulse on each letter, right or wrong.
TEST_F(TypeTest, EveryLetterPressedPulsesAsTheVibrationHintSays) {
  Open("settings");
  EXPECT_EQ(TextOf("txtVibrationHint"), "A short pulse on each letter you spell");
  OnlyUnspelt({1, 2}, "chat");
  GlobalsManager::vibrationStatus = 1;
  Open("gameType");
  Press("c");
  EXPECT_EQ(services_->haptics, 1) << "a right letter pulses";
  // Pressed while the c is still in flight. The c already counts, because the position moves on at
  // the press, so the letter expected now is h.
  Press("t");
  EXPECT_EQ(Type().currentPos, 1) << "t is wrong after c";
  EXPECT_EQ(services_->haptics, 2) << "a wrong letter pulses";
}

TEST_F(TypeTest, TheTimeLimitLosesTheWordAfterTwentyOneSecondsAndAContinueHasNoLimit) {
  OnlyUnspelt({1, 2}, "chat");
  Open("gameType");
  // The counter ticks once a second and shows 20 after the first, so a wait just past a tick reads
  // a settled value. The waits add up to 1.02, 11.02, 20.92 and 21.02 s, giving 20, 10, 0 and then
  // the loss. The ring shows the share used: 10 of 20 gives 0.5.
  Run("wait 1.02");
  EXPECT_EQ(TextOf("txtCounter"), "20");
  EXPECT_FLOAT_EQ(engine::Find("imgRadial")->GetComponent<engine::Image>()->fillAmount, 0);
  Run("wait 10");
  EXPECT_EQ(TextOf("txtCounter"), "10");
  EXPECT_FLOAT_EQ(engine::Find("imgRadial")->GetComponent<engine::Image>()->fillAmount, 0.5f);
  Run("wait 9.9");
  EXPECT_FALSE(Visible("panelReward"));
  EXPECT_EQ(TextOf("txtCounter"), "0");
  Run("wait 0.1");
  EXPECT_TRUE(Visible("panelReward"));

  Run("click btnUseCoins");
  // Nearly twice the limit, so a limit started again by the continue would have lost the word.
  Run("wait 40");
  EXPECT_FALSE(Visible("panelReward"));
  Spell("chat");
  Run("wait " + std::to_string(kCheckpointSeconds));
  EXPECT_TRUE(Visible("checkpoint"));
  // A word finished after a continue still pays the full ten points.
  EXPECT_EQ(GlobalsManager::points, 10);
}

// A word lost by two wrong letters and continued before the time limit's next tick:
// the loss ends the limit, so the old limit cannot lose the word again at 21 s.
TEST_F(TypeTest, AWordContinuedBeforeTheNextTickIsNotLostAgainByTheOldTimeLimit) {
  OnlyUnspelt({1, 2}, "chat");
  Open("gameType");
  // Half-way between two ticks. With two shakes of 0.35 s the word is lost at about 6.2 s and
  // continued before the tick at 7 s, so a limit still running would not have noticed the loss.
  Run("wait 5.5");
  Press(WrongLetter());
  Run("wait " + std::to_string(kShakeSeconds));
  Press(WrongLetter());
  Run("wait " + std::to_string(kShakeSeconds));
  ASSERT_TRUE(Visible("panelReward"));
  Run("click btnUseCoins");
  Run("frames 1");
  ASSERT_FALSE(Visible("panelReward"));
  // Carries the clock well past the 21 s at which the first limit would have ended.
  Run("wait 30");
  EXPECT_FALSE(Visible("panelReward")) << "the continued word has no time limit";
  EXPECT_EQ(GlobalsManager::totalCoins, 10) << "one continue paid, no second one asked";
  Spell("chat");
  Run("wait " + std::to_string(kCheckpointSeconds));
  EXPECT_TRUE(Visible("checkpoint"));
}

// The time limit holds while the window is away, and typed letters do nothing.
TEST_F(TypeTest, TheTimeLimitHoldsWhileTheWindowIsAway) {
  OnlyUnspelt({1, 2}, "chat");
  Open("gameType");
  // Ten ticks have passed. The first one shows 20, so the tenth shows 11.
  Run("wait 10.02");
  EXPECT_EQ(TextOf("txtCounter"), "11");
  engine::Engine::Get().SetAway(true);
  Run("wait 40");
  Run("key c");
  EXPECT_EQ(Type().currentPos, 0) << "no letter is typed while held";
  engine::Engine::Get().SetAway(false);
  // Play does not resume at once when the window returns. Had the limit run on immediately, three
  // ticks would have brought the counter from 11 to 8. The further second below gives just one
  // tick.
  Run("wait 3.1");
  EXPECT_FALSE(Visible("panelPause"));
  EXPECT_FALSE(Visible("panelReward"));
  EXPECT_EQ(TextOf("txtCounter"), "11");
  Run("wait 1");
  EXPECT_EQ(TextOf("txtCounter"), "10") << "the limit goes on where it stopped";
}

TEST_F(TypeTest, TheWordIsSettledOnceWhateverEndsAfterItsLastLetter) {
  struct Case {
    const char* what;
    bool heartSpent;    // a wrong letter's shake ends after the last letter and would lose the word
    double startAfter;  // seconds waited before spelling: the time limit ends during the last flight
  };
  // Each case lets a second event end after the last press: another letter's flight, a shake
  // without a heart left, or the time limit. A word once completed must ignore them all.
  for (Case c : {Case{"two last letters 0.1 s apart", false, 0}, Case{"a shake ending after the last letter", true, 0},
                 Case{"the time limit ending after the last letter", false, 19.5}}) {
    SCOPED_TRACE(c.what);
    Fresh();
    OnlyUnspelt({1, 2}, "chat");
    Open("gameType");
    // 19.5 s plus two flights and the 0.1 s pause put the last press at about 20.3 s, so the limit
    // of 21 s falls before the checkpoint opens.
    if (c.startAfter > 0) Run("wait " + std::to_string(c.startAfter));
    if (c.heartSpent) {
      Press(WrongLetter());
      Run("wait " + std::to_string(kShakeSeconds));
    }
    Spell("ch");
    if (c.heartSpent) Press("t");  // wrong now; its shake outlasts the word
    // The last two letters are pressed 0.1 s apart, less than one flight, so both are in the air
    // when the word is complete and both landings find it finished.
    Press("a");
    Run("wait 0.1");
    Press("t");
    Run("wait 3");
    EXPECT_TRUE(Visible("checkpoint"));
    EXPECT_FALSE(Visible("panelReward"));
    EXPECT_EQ(TextOf("txtPoints"), "+10  points");
    EXPECT_EQ(GlobalsManager::points, 10);
    // The mission adds up the same ten points. Settling the word twice would show as 20 here and
    // as a second finishing sound below.
    EXPECT_EQ(GlobalsManager::missionList[8]->currentValue, 10);  // mission 9, "Spelling Champion"
    std::vector<std::string> played = audio_->PlayedClips();
    EXPECT_EQ(std::count(played.begin(), played.end(), "sounds/finish2"), 1);
  }
}

TEST_F(TypeTest, TheCheckpointPaysTenPointsAndContinuesWithANewWord) {
  OnlyUnspelt({1, 2}, "chat");
  Open("gameType");
  // Read before spelling, so that the status checked later belongs to the word that was played.
  const int wordID = Type().word->wordID;
  Spell("chat");
  EXPECT_FALSE(Visible("btnBack")) << "hidden while the last letter flies";
  Run("wait " + std::to_string(kCheckpointSeconds));
  EXPECT_EQ(TextOf("txtCheckpoint"), "Checkpoint \nCongratulations!");
  EXPECT_FALSE(Visible("heart1") || Visible("imgCounter") || Visible("imgWord") || Visible("panelBar"));
  EXPECT_FALSE(Visible("groupCard")) << "no empty card behind the checkpoint";
  EXPECT_EQ(StoredStatus(wordID, "typeStatus"), 1);
  EXPECT_EQ(engine::Prefs().GetInt("points"), 10);
  EXPECT_EQ(audio_->PlayedClips().back(), "sounds/finish2");
  // The buttons come later than the checkpoint itself; together with the wait above about three
  // seconds have passed since the last landing.
  Run("wait 1.6");
  EXPECT_TRUE(Visible("btnContinue") && Visible("btnBack"));
  Run("back");
  EXPECT_TRUE(Requested("start")) << "the back key leads to start even at the checkpoint";
  // The back key has left the game, so the continue button needs a second run from a new set-up.
  Fresh();
  OnlyUnspelt({1, 2}, "chat");
  Open("gameType");
  Spell("chat");
  Run("wait 3.1");
  Run("click btnContinue");
  Run("frames 2");
  // One of the two words is still open, so the game loads itself again instead of leaving.
  EXPECT_TRUE(Requested("gameType"));
}

TEST_F(TypeTest, TheCategorysLastWordPaysTwentyAndItsContinueLeadsToStart) {
  // A single open word makes this the end of the category: the ten points are doubled, and the
  // continue button has no next word to offer.
  OnlyUnspelt({5}, "chat");
  Open("gameType");
  Spell("chat");
  Run("wait " + std::to_string(kCheckpointSeconds));
  EXPECT_EQ(TextOf("txtCheckpoint"), "Double points \nCongratulations!");
  EXPECT_EQ(TextOf("txtPoints"), "+20  points");
  EXPECT_EQ(audio_->PlayedClips().back(), "sounds/finish2");
  Run("wait 1.6");
  Run("click btnContinue");
  Run("frames 2");
  EXPECT_TRUE(Requested("start"));
  EXPECT_FALSE(Requested("gameType"));
}

TEST_F(TypeTest, TheWholeWordSpeltFromTheKeyboard) {
  OnlyUnspelt({1, 2}, "Le Çhat");
  GlobalsManager::wordSoundStatus = 1;
  Open("gameType");
  // Upper and lower case are mixed on purpose against "Le Çhat": l types L, E types e and ç types
  // Ç. The x has no button and must cost nothing.
  for (const char* key : {"l", "E", "space", "ç", "h", "A", "x", "t"}) {
    Run(std::string("key ") + key);
    Run("wait " + std::to_string(kFlightSeconds));
  }
  EXPECT_EQ(Type().heartCount, 1) << "a character without a button presses nothing";
  EXPECT_EQ(engine::Engine::Get().FocusedButton(), nullptr) << "the space bar is a letter here, not a focus key";
  Run("wait " + std::to_string(kCheckpointSeconds));
  EXPECT_EQ(TextOf("txtWord"), "Le Çhat");
  EXPECT_TRUE(Visible("checkpoint"));
  EXPECT_EQ(GlobalsManager::points, 10);
  // The clip before the last one: the word is spoken first and the finishing sound follows it.
  EXPECT_EQ(audio_->PlayedClips()[audio_->PlayedClips().size() - 2], "words/soundsfr/" + std::to_string(Type().word->wordID));
}

TEST_F(TypeTest, KeysDoNothingWhileTheRewardPanelIsOpen) {
  OnlyUnspelt({1, 2}, "chat");
  Open("gameType");
  // Just past the 21 s limit, so the panel opens without a wrong letter and the key press below is
  // the first input.
  Run("wait 21.1");
  ASSERT_TRUE(Visible("panelReward"));
  Run("key c");
  EXPECT_EQ(Type().currentPos, 0);
  // The test driver itself refuses the command, so nothing reaches the game.
  EXPECT_FALSE(driver_.RunCommand("key ab")) << "one character a key";
}

TEST_F(TypeTest, LElephantSpeltWithPlainEsIsAcceptedOnlyWithAccentTolerance) {
  struct Case {
    bool switchOn;
    const char32_t* typed;
    bool accepted;
    bool markedTolerant;
  };
  // With the switch off, e has no button in this name and presses nothing. The l after it is then
  // wrong and takes the heart, and p loses the word, which leaves "l'" on the word line. In the
  // last case the switch is on but the spelling exact, so it must not be marked.
  for (const Case& c : {Case{true, U"l'elephant", true, true}, Case{false, U"l'elephant", false, false},
                        Case{true, U"l'éléphant", true, false}}) {
    SCOPED_TRACE(engine::EncodeUtf8(c.typed) + (c.switchOn ? " with the switch on" : " with the switch off"));
    Fresh();
    // Stored after Fresh, which starts a new store, and before Open, so that the game finds it.
    engine::Prefs().SetInt("accentTolerantStatus", c.switchOn ? 1 : 0);
    OnlyUnspelt({9}, "l'éléphant");
    Open("gameType");
    for (char32_t letter : std::u32string(c.typed)) {
      Run("key " + engine::EncodeUtf8(std::u32string(1, letter)));
      Run("wait " + std::to_string(kFlightSeconds));
    }
    Run("wait " + std::to_string(kCheckpointSeconds));
    EXPECT_EQ(Visible("checkpoint"), c.accepted);
    EXPECT_EQ(WordAt(9).typeStatus, c.accepted ? 1 : 0);
    EXPECT_EQ(TextOf("txtWord"), c.accepted ? "l'éléphant" : "l'") << "the word line shows the accented letters";
    EXPECT_EQ(Type().wordTolerant, c.markedTolerant);
    if (c.accepted) {
      // Stops the test before back() is called on an empty list.
      ASSERT_FALSE(AnswerHistory::Answers().empty());
      const engine::AnswerRow& row = AnswerHistory::Answers().back();
      EXPECT_EQ(row.wordID, 9);
      EXPECT_EQ(row.mode, answer_mode::type);
      EXPECT_TRUE(row.right);
      EXPECT_EQ(row.tolerant, c.markedTolerant) << "the history tells exact from tolerant answers";
    }
  }
}

TEST_F(TypeTest, ToleranceTakesAccentsOffTypedLettersOnlyAndMarksEachPress) {
  engine::Prefs().SetInt("accentTolerantStatus", 1);
  OnlyUnspelt({1, 2}, "le zèbre");
  Open("gameType");
  struct Step {
    const char* key;
    int currentPos;  // after the key
    bool tolerant;   // the press
  };
  // Tolerance works one way. The è typed for a plain e is a mistake and takes the heart, while the
  // e typed for è is accepted. That holds even though this name has its own e button, which would
  // otherwise be pressed and count as wrong.
  const Step steps[] = {
      {"l", 1, false},
      {"è", 1, false},  // an accent where the word has none stays a wrong letter
      {"E", 2, false},  // the e of its own button
      {"space", 3, false},
      {"z", 4, false},
      {"e", 5, true},  // the è, although an e button is there
      {"b", 6, false},
  };
  for (const Step& step : steps) {
    Run(std::string("key ") + step.key);
    // Read right after the key, before the letter lands, since the position changes at the press.
    // The wait that follows covers a flight as well as a shake, both being 0.35 s.
    EXPECT_EQ(Type().currentPos, step.currentPos) << step.key;
    EXPECT_EQ(Type().lastPressTolerant, step.tolerant) << step.key;
    Run("wait " + std::to_string(kShakeSeconds));
  }
  EXPECT_EQ(Type().heartCount, 0);
  EXPECT_EQ(TextOf("txtWord"), "le zèb");
  // The mark on the word stays once it is set, although the b after the è was exact; the mark on
  // the press is renewed with each letter.
  EXPECT_TRUE(Type().wordTolerant);
  Press("r");
  EXPECT_FALSE(Type().lastPressTolerant) << "a touched button is the letter itself";
}

TEST_F(TypeTest, ACategoryWithoutWordsGoesBackToStart) {
  // Replaces the category chosen by the set-up with one that has no words. With nothing to choose
  // from, the game must leave for the start screen.
  GlobalsManager::selectedCategoryID = 2;
  Open("gameType");
  EXPECT_TRUE(Requested("start"));
}

}  // namespace
