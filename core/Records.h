// The plain records of the shared state: catalogue words, picture-scene objects,
// categories, missions, sibling-app groups and score entries. Public fields only;
// their names and declaration order are also the member names and order of the
// stored JSON.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Math.h"

// One entry of the vocabulary catalogue.
class Word {
 public:
  // Leaves the numbers at 0 and the strings empty through the member initialisers below, so a
  // record can be created first and filled field by field.
  Word() = default;
  // Takes the values in the declaration order of the fields. Twelve strings and then nine ints
  // stand side by side, so two swapped arguments of the same type still compile; check the order
  // at each call. The parameters carry the names of the fields: in `wordID(wordID)` the outer name
  // is the field and the inner one the parameter. Code added to the body would see the parameters,
  // whose strings have already been moved from.
  Word(int wordID, std::string wordNameEn, std::string wordNameFr, std::string wordNameDe, std::string wordNameTr,
       std::string wordNameRu, std::string wordNameIt, std::string wordNameSp, std::string wordNamePo,
       std::string wordNameJp, std::string wordNameCh, std::string wordNameHi, std::string wordNameAr, int wordType,
       int categoryID, int learnStatus, int favoriteStatus, int fallStatus, int quizStatus, int typeStatus,
       int extra1Status, int extra2Status)
      : wordID(wordID),
        wordNameEn(std::move(wordNameEn)),
        wordNameFr(std::move(wordNameFr)),
        wordNameDe(std::move(wordNameDe)),
        wordNameTr(std::move(wordNameTr)),
        wordNameRu(std::move(wordNameRu)),
        wordNameIt(std::move(wordNameIt)),
        wordNameSp(std::move(wordNameSp)),
        wordNamePo(std::move(wordNamePo)),
        wordNameJp(std::move(wordNameJp)),
        wordNameCh(std::move(wordNameCh)),
        wordNameHi(std::move(wordNameHi)),
        wordNameAr(std::move(wordNameAr)),
        wordType(wordType),
        categoryID(categoryID),
        learnStatus(learnStatus),
        favoriteStatus(favoriteStatus),
        fallStatus(fallStatus),
        quizStatus(quizStatus),
        typeStatus(typeStatus),
        extra1Status(extra1Status),
        extra2Status(extra2Status) {}

  // Moving a field changes more than the layout: C++ initialises members in declaration order,
  // whatever the constructor's list says, and the stored JSON takes its member order from here
  // too.
  int wordID = 0;
  std::string wordNameEn;
  std::string wordNameFr;
  std::string wordNameDe;
  std::string wordNameTr;
  std::string wordNameRu;
  std::string wordNameIt;
  std::string wordNameSp;
  std::string wordNamePo;
  std::string wordNameJp;
  std::string wordNameCh;
  std::string wordNameHi;
  std::string wordNameAr;
  // Only catalogue words have this field; WordPremium has none, so code templated over both
  // records can't use it.
  int wordType = 0;
  int categoryID = 0;
  int learnStatus = 0;
  int favoriteStatus = 0;
  int fallStatus = 0;
  int quizStatus = 0;
  int typeStatus = 0;
  int extra1Status = 0;
  int extra2Status = 0;
};

// One object of a picture scene. The full constructor takes scale before position.
class WordPremium {
 public:
  // The numbers start at 0 through the initialisers below; position and scale start as whatever
  // the default constructors of Vec2 and Vec3 give.
  WordPremium() = default;
  // The strings are taken by value and moved, so a caller passing temporaries pays for no copy.
  // The initialiser list follows the fields (position, then scale) while the parameters run the
  // other way; this is harmless because each field reads only its own parameter.
  WordPremium(int wordID, std::string wordNameEn, std::string wordNameFr, std::string wordNameDe,
              std::string wordNameTr, std::string wordNameRu, std::string wordNameIt, std::string wordNameSp,
              std::string wordNamePo, std::string wordNameJp, std::string wordNameCh, std::string wordNameHi,
              std::string wordNameAr, int categoryID, int groupID, int learnStatus, int favoriteStatus,
              int playStatus, engine::Vec3 scale, engine::Vec2 position, int imgBackground)
      : wordID(wordID),
        wordNameEn(std::move(wordNameEn)),
        wordNameFr(std::move(wordNameFr)),
        wordNameDe(std::move(wordNameDe)),
        wordNameTr(std::move(wordNameTr)),
        wordNameRu(std::move(wordNameRu)),
        wordNameIt(std::move(wordNameIt)),
        wordNameSp(std::move(wordNameSp)),
        wordNamePo(std::move(wordNamePo)),
        wordNameJp(std::move(wordNameJp)),
        wordNameCh(std::move(wordNameCh)),
        wordNameHi(std::move(wordNameHi)),
        wordNameAr(std::move(wordNameAr)),
        categoryID(categoryID),
        groupID(groupID),
        learnStatus(learnStatus),
        favoriteStatus(favoriteStatus),
        playStatus(playStatus),
        position(position),
        scale(scale),
        imgBackground(imgBackground) {}

  int wordID = 0;
  std::string wordNameEn;
  std::string wordNameFr;
  std::string wordNameDe;
  std::string wordNameTr;
  std::string wordNameRu;
  std::string wordNameIt;
  std::string wordNameSp;
  std::string wordNamePo;
  std::string wordNameJp;
  std::string wordNameCh;
  std::string wordNameHi;
  std::string wordNameAr;
  int categoryID = 0;
  int groupID = 0;
  int learnStatus = 0;
  int favoriteStatus = 0;
  int playStatus = 0;
  // Position is declared before scale, the reverse of the constructor's parameters. Swapping these
  // two lines to match the constructor would change the member order of the stored JSON.
  engine::Vec2 position;
  engine::Vec3 scale;
  int imgBackground = 0;
};

// The twelve name fields that words and picture-scene objects share, in their
// declaration order: visit(field name, field).
template <class R, class V>
void VisitWordNames(R& w, V&& visit) {
  // The text and the field on each line must agree, since WordNameField finds a field by comparing
  // this text. A further name field needs its own line here, or visitors skip it and the lookup by
  // name returns nullptr. R is deduced from the record, so a const record hands out const strings.
  // The visitor is called as one and the same object for all twelve fields and may therefore
  // collect state between calls.
  visit("wordNameEn", w.wordNameEn);
  visit("wordNameFr", w.wordNameFr);
  visit("wordNameDe", w.wordNameDe);
  visit("wordNameTr", w.wordNameTr);
  visit("wordNameRu", w.wordNameRu);
  visit("wordNameIt", w.wordNameIt);
  visit("wordNameSp", w.wordNameSp);
  visit("wordNamePo", w.wordNamePo);
  visit("wordNameJp", w.wordNameJp);
  visit("wordNameCh", w.wordNameCh);
  visit("wordNameHi", w.wordNameHi);
  visit("wordNameAr", w.wordNameAr);
}

// The name field called `field` ("wordNameFr"), or nullptr for a name that is none.
template <class R>
auto* WordNameField(R& w, std::string_view field) {
  // The pointer type is taken from the record itself: std::string* for a mutable record, const
  // std::string* for a const one. One template thus serves both reading and writing.
  decltype(&w.wordNameEn) found = nullptr;
  VisitWordNames(w, [&](std::string_view name, auto& value) {
    // The whole name must match, case included: "wordNameFr" finds the field, while "Fr" or
    // "wordnamefr" finds none. The visit has no early exit and runs through all twelve names, but
    // as the names differ at most one assignment happens.
    if (name == field) found = &value;
  });
  // Points into the record passed in, so it is valid only as long as that record lives and stays
  // where it is; a vector of records that reallocates would leave it dangling.
  return found;
}

// One word category.
class Category {
 public:
  Category() = default;
  // The app's id comes before the category's id. Both are ints, so the compiler doesn't notice a
  // swap.
  Category(int appID, int categoryID, std::string categoryName, int categoryStatus, int categoryImage)
      : appID(appID),
        categoryID(categoryID),
        categoryName(std::move(categoryName)),
        categoryStatus(categoryStatus),
        categoryImage(categoryImage) {}

  int appID = 0;
  int categoryID = 0;
  std::string categoryName;
  int categoryStatus = 0;
  int categoryImage = 0;
};

// One mission (achievement).
class Mission {
 public:
  Mission() = default;
  // The two flags follow three ints, and an int converts silently to bool, so a shifted argument
  // list can still compile. Target comes before current value.
  Mission(int missionID, std::string missionName, std::string missionDesc, std::string missionIcon, int coins,
          int targetValue, int currentValue, bool isCompleted, bool isShown)
      : missionID(missionID),
        missionName(std::move(missionName)),
        missionDesc(std::move(missionDesc)),
        missionIcon(std::move(missionIcon)),
        coins(coins),
        targetValue(targetValue),
        currentValue(currentValue),
        isCompleted(isCompleted),
        isShown(isShown) {}

  int missionID = 0;
  std::string missionName;
  std::string missionDesc;
  std::string missionIcon;
  int coins = 0;
  int targetValue = 0;
  int currentValue = 0;
  // Stored as given, not derived: raising currentValue to targetValue doesn't set this flag, so
  // the code that changes progress has to set it as well.
  bool isCompleted = false;
  bool isShown = false;
};

// One row of the sibling-app promotion table: the apps that app `appID` promotes.
class AppGroup {
 public:
  AppGroup() = default;
  // The list is moved in and kept as supplied, with its order and any duplicates.
  AppGroup(int appID, std::vector<int> appList) : appID(appID), appList(std::move(appList)) {}

  int appID = 0;
  std::vector<int> appList;
};

// A score entry.
class User {
 public:
  User() = default;
  // Nothing is checked here: an empty userId or negative points are stored as they come.
  User(std::string userId, int points, std::string lastUpdate)
      : userId(std::move(userId)), points(points), lastUpdate(std::move(lastUpdate)) {}

  std::string userId;
  int points = 0;
  // Plain text to this record; it neither parses the value nor updates it when points change.
  std::string lastUpdate;
};
