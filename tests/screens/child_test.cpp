// Screen tests of the setting "For a child": what it leaves out of the start screen
// and the quit dialog, and the grown-up's sum that guards switching it off.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ScreenTest.h"
#include "engine/KeyFocus.h"
#include "engine/Random.h"

namespace {

// Checks the stored child setting through the screens it affects: settings, start and quit. Tests
// either switch it on by its button or write the preference before a scene opens, then look at
// what is visible. Switching it off leads through a sum, so the helpers read the question and its
// four answers from the screen and find the button to press. The numbers are random, so they must
// be read anew each time the question opens.
class ChildTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ChooseFirstCategory(1);
  }
  // The fallback -1 keeps "nothing stored" apart from a stored 0, which means off.
  int ForChild() { return engine::Prefs().GetInt("forChildStatus", -1); }
  void SwitchOn() {
    Open("settings");
    Run("click btnForChildOff");
    ASSERT_EQ(ForChild(), 1);
  }
  // The two terms of the question on screen, read from "a + b = ?".
  int ShownSum() {
    // Starting at 0 makes the range check fail as well when the text cannot be read, because both
    // terms must lie between 2 and 9. Valid sums therefore run from 4 to 18.
    int a = 0, b = 0;
    const std::string sum = TextOf("txtSum");
    EXPECT_EQ(std::sscanf(sum.c_str(), "%d + %d = ?", &a, &b), 2) << sum;
    EXPECT_TRUE(a >= 2 && a <= 9 && b >= 2 && b <= 9) << sum;
    return a + b;
  }
  std::vector<int> ShownAnswers() {
    std::vector<int> answers;
    // The answers are kept in button order, so index 0 belongs to btnAnswer1. AnswerButton relies
    // on that when it adds 1.
    for (int i = 1; i <= 4; ++i) answers.push_back(std::stoi(TextOf("txtAnswer" + std::to_string(i))));
    return answers;
  }
  // The answer button that shows `value`, or "" when none does.
  std::string AnswerButton(int value) {
    const std::vector<int> answers = ShownAnswers();
    for (std::size_t i = 0; i < answers.size(); ++i)
      if (answers[i] == value) return "btnAnswer" + std::to_string(i + 1);
    return "";
  }
};

TEST_F(ChildTest, OffByDefaultAndSwitchedOnAtOnceWithoutAQuestion) {
  Open("settings");
  EXPECT_TRUE(Visible("btnForChildOff"));
  EXPECT_FALSE(Visible("btnForChildOn"));
  Run("click btnForChildOff");
  EXPECT_EQ(ForChild(), 1);
  EXPECT_TRUE(Visible("btnForChildOn"));
  EXPECT_FALSE(Visible("panelGrownUp"));
  EXPECT_EQ(TextOf("txtMessage"), "For a child is ON now");
  Open("settings");
  EXPECT_TRUE(Visible("btnForChildOn")) << "the setting is stored";
}

// With 1000 points and the reminder at its first step, the start screen would divert
// to the rate dialog and show every entry; for a child it stays and shows none.
TEST_F(ChildTest, TheStartScreenLeavesOutPrizesRatingAndSiblingApps) {
  for (int forChild : {0, 1}) {
    SCOPED_TRACE(forChild ? "for a child" : "default");
    // Each pass starts from a fresh store; otherwise the points and the rate counter of the first
    // pass would carry over into the second.
    ScreenTest::SetUp();
    ChooseFirstCategory(1);
    engine::Prefs().SetInt("points", 1000);
    // Both preferences are written before the scene opens, because the start screen decides on
    // loading whether to go to the rate dialog.
    engine::Prefs().SetInt("forChildStatus", forChild);
    Open("start");
    ASSERT_EQ(Scene(), forChild ? "start" : "rate");
    // By default the diversion moves the counter from 1 to 2. For a child it must stay at 1, so
    // the reminder is not used up unseen.
    EXPECT_EQ(engine::Prefs().GetInt("rateCounter", 1), forChild ? 1 : 2);
    if (!forChild) {
      Run("click btnRateNo");
      ASSERT_EQ(Scene(), "start");
    }
    Run("click btnOpenMenu");
    for (const char* entry : {"btnPrizes", "btnRate", "btnMenuRate", "btnMoreApps"})
      EXPECT_EQ(Visible(entry), !forChild) << entry;
    EXPECT_TRUE(Visible("btnShare"));
    EXPECT_TRUE(Visible("btnMenuShare"));
    EXPECT_EQ(engine::Find("btnShare")->rect.anchoredPosition.x == 0, forChild == 1) << "sharing alone sits centred";
  }
}

TEST_F(ChildTest, TheQuitDialogPromotesNoSiblingForAChild) {
  for (int forChild : {0, 1}) {
    SCOPED_TRACE(forChild);
    engine::Prefs().SetInt("forChildStatus", forChild);
    Open("quit");
    EXPECT_EQ(Visible("panelOther"), !forChild);
    EXPECT_TRUE(Visible("btnYes")) << "the question to leave stays";
  }
}

TEST_F(ChildTest, SwitchingOffAsksASumWhoseRightAnswerIsAmongFourDistinctOnes) {
  SwitchOn();
  std::set<int> sums;
  for (int seed = 1; seed <= 12; ++seed) {
    // The seed is set before the click because the question is drawn when it opens. Twelve seeds
    // make different sums all but certain if the generator is used.
    engine::Random::SetSeed(seed);
    Run("click btnForChildOn");
    ASSERT_TRUE(Visible("panelGrownUp"));
    const int sum = ShownSum();
    sums.insert(sum);
    const std::vector<int> answers = ShownAnswers();
    EXPECT_EQ(std::set<int>(answers.begin(), answers.end()).size(), 4u);
    EXPECT_NE(AnswerButton(sum), "");
    Run("click btnGrownUpCancel");
  }
  EXPECT_GT(sums.size(), 1u) << "the numbers come from the random generator";
  // Twelve cancelled questions must not have switched the setting off.
  EXPECT_EQ(ForChild(), 1);
}

TEST_F(ChildTest, TheRightAnswerSwitchesOffAndAWrongOneKeepsItOn) {
  SwitchOn();
  Run("click btnForChildOn");
  const int sum = ShownSum();
  int wrong = 0;
  // Takes the last answer that differs from the sum. The four answers are distinct, so at least
  // three of them do.
  for (int answer : ShownAnswers())
    if (answer != sum) wrong = answer;
  Run("click " + AnswerButton(wrong));
  EXPECT_EQ(ForChild(), 1);
  EXPECT_FALSE(Visible("panelGrownUp"));
  EXPECT_TRUE(Visible("btnForChildOn"));
  EXPECT_EQ(TextOf("txtMessage"), "Wrong answer: For a child stays on");

  Run("click btnForChildOn");
  // The sum is read again because the question was opened anew and may show other numbers.
  Run("click " + AnswerButton(ShownSum()));
  EXPECT_EQ(ForChild(), 0);
  EXPECT_TRUE(Visible("btnForChildOff"));
  EXPECT_FALSE(Visible("panelGrownUp"));
  EXPECT_EQ(TextOf("txtMessage"), "For a child is OFF now");
}

TEST_F(ChildTest, BackingOutOfTheQuestionKeepsItOnAndStaysOnTheScreen) {
  SwitchOn();
  Run("click btnForChildOn");
  // The first back closes only the question. Later, with no question open, the same key leaves
  // settings for the start screen.
  Run("back");
  EXPECT_FALSE(Visible("panelGrownUp"));
  EXPECT_EQ(Scene(), "settings") << "the back key closes the question first";
  Run("click btnForChildOn");
  Run("click btnGrownUpCancel");
  EXPECT_FALSE(Visible("panelGrownUp"));
  EXPECT_EQ(ForChild(), 1);
  Run("back");
  EXPECT_EQ(Scene(), "start");
}

// While the question is open the keys reach its buttons only, and Return answers.
TEST_F(ChildTest, TheKeysAnswerTheQuestionAndReachNothingBehindIt) {
  SwitchOn();
  Run("click btnForChildOn");
  std::set<std::string> reached;
  // Lists the buttons the keys can reach in the active scene. Comparing whole sets fails both for
  // a missing answer and for a button behind the question.
  for (engine::GameObject* button : engine::KeyFocus::Order(*engine::Engine::Get().ActiveScene(), false))
    reached.insert(button->name);
  const std::set<std::string> question{"btnAnswer1", "btnAnswer2", "btnAnswer3", "btnAnswer4", "btnGrownUpCancel"};
  EXPECT_EQ(reached, question);
  const std::string right = AnswerButton(ShownSum());
  // Five buttons can take the focus, so six tabs reach each of them with one to spare. The loop
  // ends as soon as the right answer has switched the setting off.
  for (int i = 0; i < 6 && ForChild() == 1; ++i) {
    Run("key tab");
    engine::GameObject* focused = engine::Engine::Get().FocusedButton();
    if (focused && focused->name == right) Run("key return");
  }
  EXPECT_EQ(ForChild(), 0);
}

}  // namespace
