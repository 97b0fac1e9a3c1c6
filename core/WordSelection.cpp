// Word selection and counters: which words each mode plays next (lowest ids not yet
// done, then random practice), the progress counts, the picture-scene selections
// and the letter operations of the spelling game.
#include <algorithm>
#include <climits>
#include <set>
#include <string>

#include "core/Codes.h"
#include "core/GlobalsManager.h"
#include "core/ListenWords.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

namespace {

// Selects and counts words by passing the shared lists of GlobalsManager through small templates
// that filter, sort by id, shuffle and cut. The word lists hold shared pointers, so a selection is
// a new list over the same records, and a status changed through it counts in the next selection.
// The learning and game selections look for unfinished words in id order first and turn to
// shuffled ones when none is left; marking a word as done is left to the caller. The picture-scene
// game also leaves its target in a shared field, beside the list it returns.
template <class List, class Keep>
List Where(const List& list, Keep keep) {
  List kept;
  for (const auto& item : list)
    if (keep(*item)) kept.push_back(item);
  return kept;
}

template <class List, class Keep>
int CountWhere(const List& list, Keep keep) {
  return static_cast<int>(std::count_if(list.begin(), list.end(), [&keep](const auto& item) { return keep(*item); }));
}

// Takes the list by value, so the caller's own list keeps its order. Items with equal ids stay in
// the order they had.
template <class List>
List ByAscendingId(List list) {
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->wordID < b->wordID; });
  return list;
}

// Random order: every candidate gets an independent non-negative key from `random`
// and the candidates are stably sorted by key.
template <class List>
List InRandomOrder(const List& list, engine::Rng& random) {
  std::vector<std::pair<int, typename List::value_type>> keyed;
  keyed.reserve(list.size());
  for (const auto& item : list) keyed.emplace_back(random.Range(0, INT_MAX), item);
  // Keys 70, 5 and 31 put the second item first, then the third, then the first. Two equal keys
  // are possible; the stable sort then keeps those items in list order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  List ordered;
  ordered.reserve(keyed.size());
  for (auto& entry : keyed) ordered.push_back(std::move(entry.second));
  return ordered;
}

// Makes a new generator for a single shuffle. A selection that shuffles more than once passes its
// own generator to the other overload, so its draws continue one sequence.
template <class List>
List InRandomOrder(const List& list) {
  engine::Rng random = engine::Random::MakeGenerator();
  return InRandomOrder(list, random);
}

// A short list comes back whole: with a count of 5, 8 items become 5 and 3 stay 3. The count must
// not be negative, because the cast would turn it into a huge size and nothing would be cut.
template <class List>
List FirstOf(List list, int count) {
  if (list.size() > static_cast<std::size_t>(count)) list.resize(static_cast<std::size_t>(count));
  return list;
}

WordList WordsOfCategory(int categoryID) {
  return Where(GlobalsManager::wordList, [categoryID](const Word& w) { return w.categoryID == categoryID; });
}

// The next `count` words of the category not yet done in ascending id; once none
// is left, `count` words of the category in random order.
template <class IsDone>
WordList NextWordsWhere(int categoryID, IsDone isDone, int count, const char* logWhenAllDone) {
  // Sorting has to come before cutting: with ids 9, 4 and 7 open and a count of 2, the result is 4
  // and 7 whatever order the list has. A last batch smaller than the count is returned short, not
  // filled up with done words.
  WordList toDo = FirstOf(
      Where(ByAscendingId(GlobalsManager::wordList),
            [categoryID, &isDone](const Word& w) { return w.categoryID == categoryID && !isDone(w); }),
      count);
  if (!toDo.empty()) return toDo;
  if (logWhenAllDone) engine::Log(logWhenAllDone);
  // A category without words also gets here, and the result is then empty.
  return FirstOf(InRandomOrder(WordsOfCategory(categoryID)), count);
}

// The same, with "done" meaning a status field of 1 or more.
WordList NextWords(int categoryID, int Word::*status, int count, const char* logWhenAllDone) {
  // The member pointer tells which status field decides, so one body serves several modes. Any
  // nonzero value is taken as done.
  return NextWordsWhere(categoryID, [status](const Word& w) { return w.*status != 0; }, count, logWhenAllDone);
}

WordPremiumList ObjectsOfScene(int categoryID) {
  return Where(GlobalsManager::wordPremiumList, [categoryID](const WordPremium& w) { return w.categoryID == categoryID; });
}

// Compares ids rather than pointers, and skips null entries in the list.
bool Holds(const WordPremiumList& list, int wordID) {
  return std::any_of(list.begin(), list.end(), [wordID](const auto& w) { return w && w->wordID == wordID; });
}

}  // namespace

// The generator is made on the first call and then kept, so later calls continue the same
// sequence. Results run from 0 to maxExclusive - 1.
int SharedRandom::Next(int maxExclusive) {
  if (!rng_) rng_ = engine::Random::MakeGenerator();
  return rng_->Range(0, maxExclusive);
}

int GlobalsManager::GetWordsCount() { return static_cast<int>(wordList.size()); }

int GlobalsManager::GetCategoryWordsCount(int categoryID) {
  return CountWhere(wordList, [categoryID](const Word& w) { return w.categoryID == categoryID; });
}

// Category 0 stands for the whole word list here, whereas GetCategoryWordsCount compares the id as
// it is.
int GlobalsManager::GetLearntWordsCount(int categoryID) {
  return CountWhere(wordList, [categoryID](const Word& w) {
    return w.learnStatus == 1 && (categoryID == 0 || w.categoryID == categoryID);
  });
}

int GlobalsManager::GetGameWordsCount(int GameType, int categoryID, int countType) {
  if (GameType == GameType::Listen) {
    // Listening progress is a set of word ids, not a field of Word. It is read once before the
    // count, and membership is turned into 1 or 0 so that countType can be compared as with the
    // status fields.
    const std::set<int> heard = ListenWords::Done();
    return CountWhere(wordList, [&](const Word& w) {
      return (heard.contains(w.wordID) ? 1 : 0) == countType && (categoryID == 0 || w.categoryID == categoryID);
    });
  }
  int Word::*status = GameType == 1 ? &Word::fallStatus : GameType == 2 ? &Word::quizStatus
                      : GameType == 3 ? &Word::typeStatus : nullptr;
  // A game type outside those handled above leaves the pointer null. Returning here matters
  // because using a null member pointer is undefined behaviour.
  if (!status) return 0;
  return CountWhere(wordList, [=](const Word& w) {
    return w.*status == countType && (categoryID == 0 || w.categoryID == categoryID);
  });
}

int GlobalsManager::GetQuizWordsCount() {
  return CountWhere(wordList, [](const Word& w) { return w.quizStatus == 1; });
}

int GlobalsManager::GetTypeWordsCount() {
  return CountWhere(wordList, [](const Word& w) { return w.typeStatus == 1; });
}

int GlobalsManager::GetPremiumWordsCount(int categoryID) {
  const int count = static_cast<int>(ObjectsOfScene(categoryID).size());
  engine::Log("premium word count : " + std::to_string(count));
  return count;
}

int GlobalsManager::GetPremiumLearnWordsCount(int categoryID) {
  const int count = CountWhere(ObjectsOfScene(categoryID), [](const WordPremium& w) { return w.learnStatus == 1; });
  engine::Log("learnt premium word count : " + std::to_string(count));
  return count;
}

WordList GlobalsManager::GetLearnWords(int categoryID) {
  return NextWords(categoryID, &Word::learnStatus, setCountLearn, "0 learn words");
}

WordList GlobalsManager::GetFallWords(int categoryID) {
  return NextWords(categoryID, &Word::fallStatus, setCountFall, nullptr);
}

WordList GlobalsManager::GetQuizWords(int categoryID) {
  return NextWords(categoryID, &Word::quizStatus, setCountQuiz, nullptr);
}

WordList GlobalsManager::GetListenWords(int categoryID) {
  const std::set<int> heard = ListenWords::Done();
  // Capturing the set by reference works because the selection is finished before this function
  // returns. The batch size is shared with the quiz.
  return NextWordsWhere(categoryID, [&heard](const Word& w) { return heard.contains(w.wordID); }, setCountQuiz,
                        nullptr);
}

std::shared_ptr<Word> GlobalsManager::GetTypeWord(int categoryID) {
  engine::Rng random = engine::Random::MakeGenerator();
  // The draw is made among the first setCountType open words, not the whole category: with ids 3,
  // 5, 8 and 12 open and a count of 3, word 12 has to wait until one of the others is done.
  const WordList toDo = FirstOf(
      Where(ByAscendingId(wordList), [categoryID](const Word& w) { return w.categoryID == categoryID && w.typeStatus == 0; }),
      setCountType);
  if (!toDo.empty()) return toDo[static_cast<std::size_t>(random.Range(0, static_cast<int>(toDo.size())))];
  const WordList practice = InRandomOrder(WordsOfCategory(categoryID));
  // Null means that the category has no words at all, so the caller has to check for it.
  return practice.empty() ? nullptr : practice.front();
}

WordList GlobalsManager::GetMyWords() {
  return Where(ByAscendingId(wordList), [](const Word& w) { return w.learnStatus == 1; });
}

WordList GlobalsManager::GetFavorites() {
  return Where(ByAscendingId(wordList), [](const Word& w) { return w.favoriteStatus == 1; });
}

WordPremiumList GlobalsManager::GetLearnPremiumWords(int categoryID) {
  // Practice takes the whole scene, learnt or not. Without it the list holds all unlearnt objects,
  // uncut, and becomes empty once everything is learnt, with no random fallback.
  if (practiceMorePremium) return InRandomOrder(ObjectsOfScene(categoryID));
  return Where(ByAscendingId(ObjectsOfScene(categoryID)), [](const WordPremium& w) { return w.learnStatus == 0; });
}

// Picks one target object and returns up to three others to go with it. The target is not in the
// returned list; it is handed over through selectedPlayPremiumWord.
WordPremiumList GlobalsManager::GetPremiumPlayWords(int categoryID, const WordPremiumList& successList) {
  engine::Rng random = engine::Random::MakeGenerator();
  const WordPremiumList scene = ObjectsOfScene(categoryID);
  const WordPremiumList unfound = FirstOf(
      InRandomOrder(Where(scene, [&](const WordPremium& w) { return w.playStatus == 0 && !Holds(successList, w.wordID); }),
                    random),
      1);
  std::shared_ptr<WordPremium> target = unfound.empty() ? nullptr : unfound.front();
  // When no unplayed object is left, one that was played before may be the target, as long as it
  // is not in successList. If successList covers the whole scene, the target stays null.
  if (!target) {
    const WordPremiumList others =
        InRandomOrder(Where(scene, [&](const WordPremium& w) { return !Holds(successList, w.wordID); }), random);
    if (!others.empty()) target = others.front();
  }
  // Stored even when null, so the target of an earlier round does not linger.
  selectedPlayPremiumWord = target;
  engine::Log("premium item1 count: " + std::to_string(unfound.size()));
  if (!target) return {};
  // Companions must have the same imgBackground as the target, so fewer than three may come back.
  // Only the target is excluded: objects already played or found can appear.
  return FirstOf(InRandomOrder(Where(scene,
                                     [&target](const WordPremium& w) {
                                       return w.wordID != target->wordID && w.imgBackground == target->imgBackground;
                                     }),
                               random),
                 3);
}

CategoryList GlobalsManager::GetCategoriesByStatus(int categoryStatus) {
  // Sorting a copy leaves the shared category list in its own order. Status 0 means no filter in
  // the selection below.
  CategoryList sorted = categoryList;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->categoryID < b->categoryID; });
  return Where(sorted, [categoryStatus](const Category& c) { return categoryStatus == 0 || c.categoryStatus == categoryStatus; });
}

int GlobalsManager::GetCategoryStatus(int categoryID) {
  for (const auto& category : categoryList)
    if (category->categoryID == categoryID) return category->categoryStatus;
  // An unknown category gives 0, the same value as a category whose status is 0.
  return 0;
}

// "First" is by position in the word list, which need not be the lowest id; 0 means no word was
// found.
int GlobalsManager::GetFirstWordFromCategory(int categoryID) {
  for (const auto& word : wordList)
    if (word->categoryID == categoryID) return word->wordID;
  return 0;
}

std::string GlobalsManager::GetUniqueLetters(const std::string& wordName) {
  std::u16string unique;
  // Going by UTF-16 units keeps a letter such as "é" in one piece, where UTF-8 bytes would split
  // it. First appearances keep their order and case counts, so "Anna" gives "Ana".
  for (char16_t unit : engine::ToUtf16(wordName))
    if (unique.find(unit) == std::u16string::npos) unique.push_back(unit);
  return engine::FromUtf16(unique);
}
