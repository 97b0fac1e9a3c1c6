// Screen tests of the listening quiz "gameListen" and its result screen: the word
// heard and never shown before the pick, the listen button and the keys, a wrong
// pick, the checkpoint with its points and missions, the status stored apart from
// the word list (which is written back byte for byte), and the game with
// pronunciation switched off.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ScreenTest.h"
#include "core/AnswerHistory.h"
#include "core/Codes.h"
#include "games/GameListenManager.h"

namespace {

// The extra 0.1 s makes sure the answer's time has run out, so that what follows it has happened
// when the test looks.
constexpr double kAnswerSeconds = 1.6;  // the answer shows for 1.5 s
constexpr double kWinSeconds = 1.6;
const std::string kQuestion = "What do you hear?";

// The word list as the game stored it before the listening quiz existed.
std::string StoredWordsFixture() {
  // Binary mode keeps the line ends as they are in the file, which the byte for byte comparison
  // depends on. If the file cannot be opened the result is an empty string, so the caller asserts
  // that it is not empty.
  std::ifstream in(MOTMOT_SOURCE_DIR "/tests/fixtures/stored-words.json", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ListenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ChooseFirstCategory(Section::Listen);
  }

  GameListenManager& Listen() { return Manager<GameListenManager>(); }
  std::string Recording(int wordID) { return "words/soundsfr/" + std::to_string(wordID); }
  std::string CardPicture(int card) {
    return engine::Find("imgWord" + std::to_string(card))->GetComponent<engine::Image>()->sprite.path;
  }
  // Counts every time the clip was played since the test began, including the play on opening the
  // scene.
  int Plays(const std::string& clip) {
    const std::vector<std::string> played = audio_->PlayedClips();
    return static_cast<int>(std::count(played.begin(), played.end(), clip));
  }
  // Mission ids start at 1, list positions at 0.
  static int Mission(int missionID) { return GlobalsManager::missionList[missionID - 1]->currentValue; }
  // The digit keys pick cards by number, and selectedCard is the number of the right card. The
  // wait carries the game past the shown answer, so the next call finds the next turn with its own
  // target.
  void PickRight() {
    Run("key " + std::to_string(Listen().selectedCard));
    Run("wait " + std::to_string(kAnswerSeconds));
  }
  // Gives the lowest card number that is not the right one: 2 when the right card is 1, otherwise
  // 1.
  int WrongCard() {
    int card = 1;
    while (card == Listen().selectedCard) ++card;
    return card;
  }
};

TEST_F(ListenTest, TheWordIsHeardNotShownOverFourPicturesOfTheSet) {
  GlobalsManager::useCloudServices = true;
  Open("gameListen");
  GameListenManager& listen = Listen();

  EXPECT_EQ(GlobalsManager::selectedGameType, GameType::Listen);
  EXPECT_TRUE(Logged("event sceneListen"));
  EXPECT_EQ(TextOf("txtBar"), "0 / 5");
  EXPECT_EQ(TextOf("txtWord"), kQuestion);
  EXPECT_FALSE(Visible("panelSoundOff"));
  // Comparing the whole list shows that the word is played once and that nothing else sounds on
  // opening.
  EXPECT_EQ(audio_->PlayedClips(), std::vector<std::string>{Recording(listen.targetWord)});
  // A set drops repeats, so four entries mean that no two cards show the same picture.
  std::set<std::string> pictures;
  for (int card = 1; card <= 4; ++card) pictures.insert(CardPicture(card));
  EXPECT_EQ(pictures.size(), 4u);
  for (const std::string& picture : pictures) {
    // The word id is the number that follows "words/images/" in the path. Ids 1 to 5 are the words
    // of the first set, so the wrong cards come from that set too.
    const int id = std::stoi(picture.substr(std::string("words/images/").size()));
    EXPECT_TRUE(id >= 1 && id <= 5) << picture;
  }
  // selectedCard is already filled in before the player picks anything: it names the card that
  // holds the target's picture.
  EXPECT_EQ(CardPicture(listen.selectedCard), "words/images/" + std::to_string(listen.targetWord));
}

TEST_F(ListenTest, TheListenButtonAndTheLKeyReplayTheWordAndTheDigitsPickACard) {
  Open("gameListen");
  const int target = Listen().targetWord;
  Run("click btnListen");
  Run("key l");
  // Three plays: one on opening, one from the button and one from the key.
  EXPECT_EQ(Plays(Recording(target)), 3);

  Run("key " + std::to_string(Listen().selectedCard));
  EXPECT_TRUE(Visible("correct"));
  EXPECT_EQ(TextOf("txtWord"), GlobalsManager::GetWordName(*GlobalsManager::wordList[target - 1]))
      << "the name shows once the card is picked";
  // The bar moves on with the pick itself, without waiting for the answer to go away.
  EXPECT_EQ(TextOf("txtBar"), "1 / 5");
}

TEST_F(ListenTest, AWrongPickShowsTheRightCardThenTheRewardPanelAndTheContinueIsHeardAgain) {
  Open("gameListen");
  // The target and the right card are noted before the pick, because the checks after the continue
  // compare the repeated turn with them.
  const int target = Listen().targetWord;
  const int right = Listen().selectedCard;
  const int wrong = WrongCard();
  Run("key " + std::to_string(wrong));

  // The marks are attached to the picture of the card they judge, so the parent's name tells which
  // card is marked. After a wrong pick both marks show, on different cards.
  EXPECT_EQ(engine::Find("wrong")->parent()->name, "imgWord" + std::to_string(wrong));
  EXPECT_EQ(engine::Find("correct")->parent()->name, "imgWord" + std::to_string(right));
  EXPECT_EQ(audio_->PlayedClips().back(), "sounds/wrong");
  EXPECT_EQ(TextOf("txtBar"), "0 / 5");
  const auto& answers = AnswerHistory::Answers();
  // The answer is recorded at the moment of the pick, before the reward panel appears, and a wrong
  // one is recorded as well.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].wordID, target);
  EXPECT_EQ(answers[0].mode, answer_mode::reviewEar);
  EXPECT_FALSE(answers[0].right);

  Run("wait " + std::to_string(kAnswerSeconds));
  EXPECT_TRUE(Visible("panelReward"));
  EXPECT_FALSE(Visible("imgWord1"));
  EXPECT_FALSE(engine::Prefs().HasStringKey("listenWords")) << "a lost turn stores no status";

  Run("click btnUseCoins");
  Run("frames 2");
  EXPECT_FALSE(Visible("panelReward"));
  EXPECT_EQ(TextOf("txtWord"), kQuestion);
  EXPECT_EQ(audio_->PlayedClips().back(), Recording(target));
  EXPECT_EQ(CardPicture(right), "words/images/" + std::to_string(target)) << "the same turn again";
  EXPECT_EQ(GlobalsManager::totalCoins, 10);
}

TEST_F(ListenTest, ASetReachesItsCheckpointAndItsStatusIsStoredApartFromTheUnchangedWordList) {
  const std::string fixture = StoredWordsFixture();
  ASSERT_FALSE(fixture.empty());
  // The order matters: the stored text has to be in place before the reset, so that the word list
  // is built from it, and the category has to be chosen again afterwards. The setup had already
  // built the globals without this text.
  engine::Prefs().SetString("words", fixture);
  GlobalsManager::ResetForTests();
  ChooseFirstCategory(Section::Listen);
  ASSERT_EQ(GlobalsManager::wordList[0]->learnStatus, 1) << "the fixture is loaded";
  Open("gameListen");
  std::set<int> asked;
  for (int pick = 1; pick <= 5; ++pick) {
    asked.insert(Listen().targetWord);
    PickRight();
  }
  // Each word of the set is asked once in five right picks. A set is compared because the order of
  // the questions is not part of the rule.
  EXPECT_EQ(asked, (std::set<int>{1, 2, 3, 4, 5}));

  EXPECT_TRUE(Visible("checkpoint"));
  EXPECT_EQ(TextOf("txtCheckpoint"), "Checkpoint \nCongratulations!");
  EXPECT_EQ(TextOf("txtPoints"), "+35  points");
  // The ids are stored in rising order, whatever order the words were asked in.
  EXPECT_EQ(engine::Prefs().GetString("listenWords"), "[1,2,3,4,5]");
  // Comparing with == inside EXPECT_TRUE keeps a failure from printing both complete word lists.
  EXPECT_TRUE(engine::Prefs().GetString("words") == fixture) << "the word list is written back byte for byte";
  EXPECT_EQ(GlobalsManager::points, 35);
  // Each of these missions counts points, so one checkpoint raises all four by the same 35.
  for (int id : {2, 4, 8, 13}) EXPECT_EQ(Mission(id), 35) << "point mission " << id;
  EXPECT_EQ(Mission(10), 0) << "the quiz mission counts the picture quiz only";
  EXPECT_TRUE(Logged("property listenCount=5"));

  Run("wait " + std::to_string(kWinSeconds));
  Run("click btnContinue");
  // The click only starts the change of scene, so it has to be carried through before the scene's
  // name is checked.
  driver_.Settle();
  ASSERT_EQ(Scene(), "gameListenResult");
  EXPECT_EQ(TextOf("appTitle"), "Listening Quiz - Animals");
  EXPECT_EQ(TextOf("txtGame"), "Checkpoint");
  EXPECT_EQ(TextOf("txtPoints"), "+35  points");
  EXPECT_NE(engine::Find("wordRowPrefab5"), nullptr);
  Run("click btnContinue");
  driver_.Settle();
  ASSERT_EQ(Scene(), "gameListen");
  EXPECT_GE(Listen().targetWord, 6) << "the next set starts after the words won by ear";
  EXPECT_LE(Listen().targetWord, 10);
}

TEST_F(ListenTest, TheLastSetOfTheCategoryPaysDoubleAndItsResultLeadsToTheCategoryList) {
  std::string heard = "[";
  // Builds "[1,2,...,95]": a comma follows each id up to 94 and the bracket follows 95. Words 96
  // to 100 remain, exactly one last set. The text is stored after the setup and before the scene
  // opens, and no reset follows, so the game must read it later than the setup.
  for (int id = 1; id <= 95; ++id) heard += std::to_string(id) + (id < 95 ? "," : "]");
  engine::Prefs().SetString("listenWords", heard);
  Open("gameListen");
  for (int pick = 1; pick <= 5; ++pick) PickRight();
  // The set that completes the category pays 2 x 35 = 70.
  EXPECT_EQ(TextOf("txtPoints"), "+70  points");
  EXPECT_EQ(GlobalsManager::GetGameWordsCount(GameType::Listen, 1, 0), 0);

  Run("wait " + std::to_string(kWinSeconds));
  Run("click btnContinue");
  driver_.Settle();
  EXPECT_EQ(TextOf("txtGame"), "Double points");
  Run("click btnContinue");
  driver_.Settle();
  EXPECT_EQ(Scene(), "gameCategory");
  EXPECT_EQ(TextOf("appTitle"), "Play - Listening Quiz");
  EXPECT_EQ(TextOf("txtGameWordsCount"), "100 / 100");
}

TEST_F(ListenTest, TheBackKeyOnTheCheckpointShowsTheSetAndItsContinuePlaysTheNextListeningSet) {
  Open("gameListen");
  for (int pick = 1; pick <= 5; ++pick) PickRight();
  // The back key leads to the shared "result" scene, whereas the Continue button of the checkpoint
  // leads to "gameListenResult".
  Run("back");
  driver_.Settle();
  ASSERT_EQ(Scene(), "result");
  EXPECT_NE(engine::Find("wordRowPrefab5"), nullptr);
  // The fifth card is there and a sixth is not, so the screen shows just the set that was played.
  EXPECT_EQ(engine::Find("wordRowPrefab6"), nullptr);
  Run("click btnContinue");
  driver_.Settle();
  EXPECT_EQ(Scene(), "gameListen");
}

TEST_F(ListenTest, WithPronunciationOffTheGameSaysWhyAndOffersToSwitchItOn) {
  GlobalsManager::wordSoundStatus = 0;
  // The setting is switched off both in memory and in the preferences, so the checks after
  // btnSoundOn can see each of them change to 1.
  engine::Prefs().SetInt("wordSoundStatus", 0);
  Open("gameListen");
  EXPECT_TRUE(Visible("panelSoundOff"));
  EXPECT_EQ(TextOf("txtSoundOffTitle"), "Pronunciation is off");
  for (const char* hidden : {"txtPanel", "imgWord1", "imgWord4", "panelBar"}) EXPECT_FALSE(Visible(hidden)) << hidden;
  EXPECT_TRUE(audio_->PlayedClips().empty());

  Run("click btnSoundOn");
  EXPECT_EQ(engine::Prefs().GetInt("wordSoundStatus"), 1);
  EXPECT_EQ(GlobalsManager::wordSoundStatus, 1);
  EXPECT_FALSE(Visible("panelSoundOff"));
  EXPECT_TRUE(Visible("imgWord1"));
  EXPECT_TRUE(Visible("panelBar"));
  EXPECT_EQ(TextOf("txtWord"), kQuestion);
  // Nothing was played while the panel was up, and switching the sound on plays the waiting word
  // once.
  EXPECT_EQ(audio_->PlayedClips(), std::vector<std::string>{Recording(Listen().targetWord)});
}

TEST_F(ListenTest, WithPronunciationOffTheHomeButtonLeavesWithoutSwitchingItOn) {
  // Only the value in memory is set here. The preferences have no such key, so finding none at the
  // end proves that leaving stored nothing.
  GlobalsManager::wordSoundStatus = 0;
  Open("gameListen");
  Run("click btnSoundOffHome");
  EXPECT_TRUE(Requested("start"));
  EXPECT_FALSE(engine::Prefs().HasIntKey("wordSoundStatus"));
}

TEST_F(ListenTest, AnUnreadableStoredStatusIsKeptAsideAndTheGameStartsFromTheFirstWords) {
  // One entry that is not a number spoils the whole list: words 1 and 2 are not salvaged, and the
  // stored status becomes "[]". The old text is kept unchanged under its own key.
  engine::Prefs().SetString("listenWords", "[1,2,\"three\"]");
  Open("gameListen");
  EXPECT_LE(Listen().targetWord, 5);
  EXPECT_EQ(engine::Prefs().GetString("listenWords.unreadable"), "[1,2,\"three\"]");
  EXPECT_EQ(engine::Prefs().GetString("listenWords"), "[]");
  // Exactly one log line may mention the key, so the problem is reported, and reported once.
  EXPECT_EQ(std::count_if(log_.begin(), log_.end(),
                          [](const std::string& line) { return line.find("listenWords") != std::string::npos; }),
            1);
}

}  // namespace
