// Word selection and counters: next sets by lowest id, practice sets in random
// order, the counters, the picture-scene selections and the spelling letters.
#include <algorithm>
#include <set>

#include "tests/core/CoreFixture.h"

namespace {

// Checks selections and counters through the static GlobalsManager, so tests prepare data by
// writing straight into its lists and read results back as ids. SelectionTest starts from the
// catalogue that StartUp() provides, words 1 to 100 all in category 1, and sets status fields
// before calling a getter. PremiumSelectionTest builds seven picture objects by hand instead.
// Several fixtures reverse the list first, so that an expected ascending order cannot come from
// the list itself.
class SelectionTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartUp();
  }

  // Takes a pointer to member, so one helper serves every status field. Each id must exist, since
  // the result of WordWithId is dereferenced unchecked.
  static void Mark(int Word::*status, std::initializer_list<int> ids) {
    for (int id : ids) (*WordWithId(id)).*status = 1;
  }
  static void MarkAll(int Word::*status) {
    for (const auto& w : GlobalsManager::wordList) (*w).*status = 1;
  }
  // Compares pointers, not contents: a copy with the same id gives false. An empty list gives
  // true.
  static bool AreCatalogueObjects(const WordList& words) {
    return std::all_of(words.begin(), words.end(), [](const auto& w) { return WordWithId(w->wordID) == w; });
  }
};

TEST(SelectionBeforeStart, EveryCountIsZeroAndNothingIsPicked) {
  // The lists are static and outlive a test, so whatever an earlier test left is cleared first.
  // StartUp() is not called here.
  GlobalsManager::ResetForTests();
  EXPECT_EQ(GlobalsManager::GetWordsCount(), 0);
  EXPECT_EQ(GlobalsManager::GetLearntWordsCount(0), 0);
  EXPECT_EQ(GlobalsManager::GetGameWordsCount(2, 0, 0), 0);
  EXPECT_EQ(GlobalsManager::GetMissionCompletedCount(), 0);
  EXPECT_TRUE(GlobalsManager::GetLearnWords(1).empty());
  EXPECT_EQ(GlobalsManager::GetTypeWord(1), nullptr);
  EXPECT_TRUE(GlobalsManager::GetPremiumPlayWords(1, {}).empty());
  EXPECT_EQ(GlobalsManager::selectedPlayPremiumWord, nullptr);
}

TEST_F(SelectionTest, NextSetIsTheLowestIdsNotYetDone) {
  EXPECT_EQ(IdsOf(GlobalsManager::GetLearnWords(1)), (std::vector<int>{1, 2, 3, 4, 5}));
  // The gap at 4 matters: with 1, 2 and 4 done the set takes 3, then jumps to 5 and runs on to 8.
  Mark(&Word::learnStatus, {1, 2, 4});
  EXPECT_EQ(IdsOf(GlobalsManager::GetLearnWords(1)), (std::vector<int>{3, 5, 6, 7, 8}));
  Mark(&Word::learnStatus, {3, 5, 6, 7, 8});
  EXPECT_EQ(IdsOf(GlobalsManager::GetLearnWords(1)), (std::vector<int>{9, 10, 11, 12, 13}));

  // Fall status is counted apart from learn status, so the learn marks above do not influence this
  // set. Only 40 and 99 stay open, and the result has two words instead of five.
  MarkAll(&Word::fallStatus);
  WordWithId(40)->fallStatus = 0;
  WordWithId(99)->fallStatus = 0;
  EXPECT_EQ(IdsOf(GlobalsManager::GetFallWords(1)), (std::vector<int>{40, 99})) << "a short set is not filled up";
  EXPECT_TRUE(GlobalsManager::GetQuizWords(2).empty()) << "category without words";
}

TEST_F(SelectionTest, NextSetFollowsIdsWhateverTheListOrder) {
  // With the list running from 100 down to 1, a getter that took the first five entries would
  // return 100 to 96.
  std::reverse(GlobalsManager::wordList.begin(), GlobalsManager::wordList.end());
  EXPECT_EQ(IdsOf(GlobalsManager::GetQuizWords(1)), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(GlobalsManager::GetFirstWordFromCategory(1), 100) << "list order, not id order";
}

TEST_F(SelectionTest, SelectedWordsAreTheCatalogueObjects) {
  WordList quiz = GlobalsManager::GetQuizWords(1);
  WordList learn = GlobalsManager::GetLearnWords(1);
  ASSERT_TRUE(AreCatalogueObjects(quiz));
  // Both sets begin with word 1, so a mark made through one must show in the other and in the
  // counter, which goes from 0 to 1.
  quiz[0]->quizStatus = 1;
  EXPECT_EQ(learn[0]->quizStatus, 1);
  EXPECT_EQ(GlobalsManager::GetGameWordsCount(2, 0, 1), 1);
}

TEST_F(SelectionTest, AllDoneGivesRandomPracticeSetsOfTheCategory) {
  // With no word left to learn, the getter changes from the next set to a random one.
  MarkAll(&Word::learnStatus);
  std::set<std::vector<int>> sets;
  for (int i = 0; i < 5; ++i) {
    const WordList set = GlobalsManager::GetLearnWords(1);
    ASSERT_EQ(set.size(), 5u);
    EXPECT_TRUE(AreCatalogueObjects(set));
    const std::vector<int> ids = IdsOf(set);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 5u) << "distinct words";
    // The ids are stored in the order returned, so the same five words in another order count as a
    // different set.
    sets.insert(ids);
  }
  EXPECT_GT(sets.size(), 1u) << "repeated calls differ";
  // One log line is expected for each of the five calls, giving the number of words still open and
  // not the size of the practice set.
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "0 learn words"), 5);
}

TEST_F(SelectionTest, SeededRunsPickTheSameWords) {
  MarkAll(&Word::quizStatus);
  engine::Random::SetSeed(1234);
  const std::vector<int> first = IdsOf(GlobalsManager::GetQuizWords(1));
  // Setting the seed again puts the generator back at its start; without it the second draw would
  // continue the sequence.
  engine::Random::SetSeed(1234);
  EXPECT_EQ(IdsOf(GlobalsManager::GetQuizWords(1)), first);
}

TEST_F(SelectionTest, SpellingWordIsOneOfTheNextFiveOrAnyWhenAllAreSpelled) {
  std::set<int> picked;
  // If each of the five is equally likely, the chance that 200 draws miss a given one is 0.8 to
  // the power 200, so the set comparison does not fail by bad luck.
  for (int i = 0; i < 200; ++i) picked.insert(GlobalsManager::GetTypeWord(1)->wordID);
  EXPECT_EQ(picked, (std::set<int>{1, 2, 3, 4, 5})) << "uniform over the five";

  // Category 1 now has only spelled words and still yields one, while category 2 has no words at
  // all and yields null.
  MarkAll(&Word::typeStatus);
  auto practice = GlobalsManager::GetTypeWord(1);
  ASSERT_NE(practice, nullptr);
  EXPECT_EQ(WordWithId(practice->wordID), practice);
  EXPECT_EQ(GlobalsManager::GetTypeWord(2), nullptr) << "no candidate gives no word";
}

TEST_F(SelectionTest, Counters) {
  Mark(&Word::learnStatus, {1, 2, 3});
  Mark(&Word::fallStatus, {4, 5});
  Mark(&Word::typeStatus, {6});
  Mark(&Word::quizStatus, {7, 8, 9, 10});
  // Moves one quizzed word out of category 1, so the four quiz marks split into three (7, 8, 9)
  // and one (10).
  WordWithId(10)->categoryID = 2;
  struct Case {
    int gameType, categoryID, countType, expected;
  };
  // Count type 1 counts done words and 0 those still open: two fall marks leave 100 - 2 = 98.
  // Category 0 covers the whole list here. In category 2 the only word is done, so none is open.
  for (const Case& c : std::vector<Case>{{1, 0, 1, 2}, {1, 0, 0, 98}, {2, 0, 1, 4}, {2, 1, 1, 3}, {2, 2, 1, 1},
                                          {2, 2, 0, 0}, {3, 1, 1, 1}, {4, 0, 1, 0}, {0, 0, 0, 0}})
    EXPECT_EQ(GlobalsManager::GetGameWordsCount(c.gameType, c.categoryID, c.countType), c.expected)
        << c.gameType << "," << c.categoryID << "," << c.countType;
  EXPECT_EQ(GlobalsManager::GetWordsCount(), 100);
  EXPECT_EQ(GlobalsManager::GetCategoryWordsCount(1), 99);
  EXPECT_EQ(GlobalsManager::GetCategoryWordsCount(0), 0) << "0 means category 0 here";
  EXPECT_EQ(GlobalsManager::GetLearntWordsCount(0), 3);
  EXPECT_EQ(GlobalsManager::GetLearntWordsCount(2), 0);
  EXPECT_EQ(GlobalsManager::GetQuizWordsCount(), 4);
  EXPECT_EQ(GlobalsManager::GetTypeWordsCount(), 1);
}

TEST_F(SelectionTest, MyWordsAndFavoritesAreInAscendingId) {
  Mark(&Word::learnStatus, {42, 7, 99});
  Mark(&Word::favoriteStatus, {3, 1});
  std::reverse(GlobalsManager::wordList.begin(), GlobalsManager::wordList.end());
  EXPECT_EQ(IdsOf(GlobalsManager::GetMyWords()), (std::vector<int>{7, 42, 99}));
  EXPECT_EQ(IdsOf(GlobalsManager::GetFavorites()), (std::vector<int>{1, 3}));
}

TEST_F(SelectionTest, CategoriesByStatus) {
  // The list holds ids 3, 1, 2 on purpose. Status 3 selects B and C, expected as 2, 3 and not in
  // list order; status 0 selects all three.
  GlobalsManager::categoryList = {std::make_shared<Category>(1, 3, "C", 3, 3), std::make_shared<Category>(1, 1, "A", 1, 1),
                                  std::make_shared<Category>(1, 2, "B", 3, 2)};
  std::vector<int> ids;
  for (const auto& c : GlobalsManager::GetCategoriesByStatus(3)) ids.push_back(c->categoryID);
  EXPECT_EQ(ids, (std::vector<int>{2, 3}));
  EXPECT_EQ(GlobalsManager::GetCategoriesByStatus(0).size(), 3u);
  EXPECT_EQ(GlobalsManager::GetCategoryStatus(2), 3);
}

TEST(UniqueLetters, DistinctCodeUnitsInOrderOfFirstOccurrence) {
  // Apostrophe and space are kept like letters, and case counts, so "Aa" stays whole. In
  // "l'éléphant" the second l and the second é are dropped.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"banane", "bane"},   {"l'abeille", "l'abei"}, {"le chat", "le chat"}, {"Aa", "Aa"},
      {"l'éléphant", "l'éphant"}, {"猫猫", "猫"},      {"", ""}};
  for (const auto& [word, letters] : cases) EXPECT_EQ(GlobalsManager::GetUniqueLetters(word), letters) << word;
}

TEST(Shuffle, PermutesInPlaceAndRepeatsUnderASeed) {
  std::vector<int> original(20);
  for (int i = 0; i < 20; ++i) original[static_cast<std::size_t>(i)] = i;
  engine::Random::SetSeed(99);
  // Seed and reset are repeated together before the second shuffle, so both runs begin in the same
  // generator state.
  GlobalsManager::_random.Reset();
  std::vector<int> first = original;
  GlobalsManager::Shuffle(first);
  EXPECT_NE(first, original);
  EXPECT_TRUE(std::is_permutation(first.begin(), first.end(), original.begin()));

  engine::Random::SetSeed(99);
  GlobalsManager::_random.Reset();
  std::vector<int> second = original;
  GlobalsManager::Shuffle(second);
  EXPECT_EQ(second, first);

  // Lists of one and of zero elements have nothing to swap and must pass through unharmed.
  std::vector<int> one{7}, none;
  GlobalsManager::Shuffle(one);
  GlobalsManager::Shuffle(none);
  EXPECT_EQ(one, std::vector<int>{7});
}

// Fills only the picture-object list and does not call StartUp(). Objects 1 to 6 belong to scene 1
// but to two backgrounds, which lets a test tell a filter by scene from a filter by background.
class PremiumSelectionTest : public CoreTest {
 protected:
  // Scene 1: objects 1–4 on background 10, 5–6 on background 20; scene 2: object 7.
  void SetUp() override {
    CoreTest::SetUp();
    for (int id = 1; id <= 7; ++id) {
      auto w = std::make_shared<WordPremium>();
      w->wordID = id;
      w->categoryID = id == 7 ? 2 : 1;
      w->imgBackground = id <= 4 ? 10 : id <= 6 ? 20 : 30;
      GlobalsManager::wordPremiumList.push_back(w);
    }
    std::reverse(GlobalsManager::wordPremiumList.begin(), GlobalsManager::wordPremiumList.end());
  }
  // Gives null for an id outside 1 to 7; the callers dereference the result directly.
  static std::shared_ptr<WordPremium> Object(int id) {
    for (const auto& w : GlobalsManager::wordPremiumList)
      if (w->wordID == id) return w;
    return nullptr;
  }
};

TEST_F(PremiumSelectionTest, PlayWordsShareTheTargetsBackgroundAndNeverHoldTheTarget) {
  for (int round = 0; round < 50; ++round) {
    // Object 1 is passed as already found in this run. That bars it as target but not as
    // companion: for target 2 the three others can only be 1, 3 and 4.
    const WordPremiumList others = GlobalsManager::GetPremiumPlayWords(1, {Object(1)});
    const auto target = GlobalsManager::selectedPlayPremiumWord;
    ASSERT_NE(target, nullptr);
    EXPECT_NE(target->wordID, 1) << "found objects are not targets";
    EXPECT_EQ(target->categoryID, 1);
    EXPECT_LE(others.size(), 3u);
    for (const auto& o : others) {
      EXPECT_NE(o->wordID, target->wordID);
      EXPECT_EQ(o->imgBackground, target->imgBackground);
    }
    // The others are all remaining objects on the background: 4 - 1 = 3 on background 10 and 2 - 1
    // = 1 on background 20.
    EXPECT_EQ(others.size(), target->imgBackground == 10 ? 3u : 1u);
  }
}

TEST_F(PremiumSelectionTest, PlayTargetPrefersUnfoundObjectsThenAnyNotInTheRun) {
  // Leaves 6 as the only unplayed object of scene 1, which makes the random choice certain.
  for (int id : {1, 2, 3, 4, 5}) Object(id)->playStatus = 1;
  GlobalsManager::GetPremiumPlayWords(1, {});
  EXPECT_EQ(GlobalsManager::selectedPlayPremiumWord->wordID, 6);
  EXPECT_EQ(log_.back(), "premium item1 count: 1");

  Object(6)->playStatus = 1;
  // Now every object of the scene is played, so the choice falls back to those missing from the
  // run, and only 5 is missing. The logged count stays that of unplayed objects, hence 0.
  GlobalsManager::GetPremiumPlayWords(1, {Object(1), Object(2), Object(3), Object(4), Object(6)});
  EXPECT_EQ(GlobalsManager::selectedPlayPremiumWord->wordID, 5);
  EXPECT_EQ(log_.back(), "premium item1 count: 0");

  // The previous call left object 5 as target, so this also shows that a call without candidates
  // clears the shared field.
  EXPECT_TRUE(GlobalsManager::GetPremiumPlayWords(9, {}).empty());
  EXPECT_EQ(GlobalsManager::selectedPlayPremiumWord, nullptr) << "a scene without objects has no target";
}

TEST_F(PremiumSelectionTest, LearnWordsAndCounts) {
  Object(2)->learnStatus = 1;
  std::vector<int> ids;
  for (const auto& w : GlobalsManager::GetLearnPremiumWords(1)) ids.push_back(w->wordID);
  EXPECT_EQ(ids, (std::vector<int>{1, 3, 4, 5, 6}));
  // With practice on, the learnt object 2 comes back, making six instead of five.
  GlobalsManager::practiceMorePremium = 1;
  EXPECT_EQ(GlobalsManager::GetLearnPremiumWords(1).size(), 6u);

  EXPECT_EQ(GlobalsManager::GetPremiumWordsCount(1), 6);
  // The log is read right after each count, because the next call adds its own line at the end.
  EXPECT_EQ(log_.back(), "premium word count : 6");
  EXPECT_EQ(GlobalsManager::GetPremiumLearnWordsCount(1), 1);
  EXPECT_EQ(log_.back(), "learnt premium word count : 1");
}

}  // namespace
