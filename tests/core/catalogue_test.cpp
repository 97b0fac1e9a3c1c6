// The built-in catalogue and its initialisers, the taught language and the family
// of sibling apps.
#include <algorithm>
#include <map>
#include <set>

#include "core/Catalogue.h"
#include "core/LanguageTable.h"
#include "tests/core/CoreFixture.h"

namespace {

using CatalogueTest = CoreTest;

// Pointers to members, so one loop can visit the twelve name fields of a Word. The order matters:
// the expected lists in the printed-row test are written in this same order, and moving an entry
// here would make them mismatch.
const std::vector<std::string Word::*> kNames = {
    &Word::wordNameEn, &Word::wordNameFr, &Word::wordNameDe, &Word::wordNameTr, &Word::wordNameRu, &Word::wordNameIt,
    &Word::wordNameSp, &Word::wordNamePo, &Word::wordNameJp, &Word::wordNameCh, &Word::wordNameHi, &Word::wordNameAr};

// Reads each field through its member pointer with w.*name. An empty name stays in the result as
// an empty string, so the vector has twelve entries whatever the word holds and position alone
// tells the language.
std::vector<std::string> NamesOf(const Word& w) {
  std::vector<std::string> names;
  for (auto name : kNames) names.push_back(w.*name);
  return names;
}

TEST_F(CatalogueTest, PrintedRowsAreInTheCatalogue) {
  const auto& words = Catalogue::Words();
  // An ASSERT rather than an EXPECT, because the rows below are read by index up to 96 and a
  // shorter list would be read past its end.
  ASSERT_EQ(words.size(), 100u);
  EXPECT_EQ(NamesOf(words[0]), (std::vector<std::string>{"bee", "l'abeille", "die Biene", "arı", "пчела", "l'ape",
                                                          "la abeja", "pszczoła", "蜂", "蜜蜂", "मधुमक्खी", "نحلة"}));
  EXPECT_EQ(NamesOf(words[2]), (std::vector<std::string>{"cat", "le chat", "die Katze", "kedi", "кошка", "il gatto",
                                                          "el gato", "kot", "猫", "猫", "बिल्ली", "قط"}));
  // "hérisson" has an h aspiré: "le hérisson", not "l'hérisson".
  EXPECT_EQ(NamesOf(words[96]), (std::vector<std::string>{"hedgehog", "le hérisson", "der Igel", "kirpi", "ёжик", "",
                                                           "el erizo", "", "", "", "", ""}));
}

// Walks the whole catalogue against the English list, which fixes both the order and the ids. A
// word inserted in the middle would shift the ids after it and fail here.
TEST_F(CatalogueTest, EveryRowHasItsIdEnglishNameAndPatternOfNames) {
  const std::vector<std::string> english = {
      "bee", "bird", "cat", "chicken", "cow", "dog", "donkey", "duck", "elephant", "fish", "frog", "horse", "lamb",
      "lion", "monkey", "mouse", "pigeon", "rabbit", "rooster", "sheep", "sparrow", "squirrel", "turkey", "turtle",
      "ant", "bat", "bear", "camel", "crab", "crocodile", "crow", "deer", "eagle", "fox", "giraffe", "goat", "goose",
      "gorilla", "grasshopper", "housefly", "kangaroo", "ladybug", "leopard", "mosquito", "octopus", "orangutan",
      "ostrich", "owl", "panda", "parrot", "penguin", "pig", "polar bear", "rhino", "seagull", "shark", "snail",
      "snake", "stork", "swan", "tiger", "whale", "wolf", "zebra", "anchovy", "antelope", "badger", "beaver",
      "buffalo", "canary", "caterpillar", "cheetah", "coyote", "flamingo", "gazelle", "grizzly bear", "hippopotamus",
      "hyena", "jaguar", "koala", "llama", "lobster", "nightingale", "otter", "panther", "partridge", "peacock",
      "pelican", "quail", "raccoon", "seal", "skunk", "swallow", "tunny", "vulture", "woodpecker", "hedgehog", "mole",
      "starfish", "dragonfly"};
  const auto& words = Catalogue::Words();
  ASSERT_EQ(words.size(), english.size());
  std::set<std::string> french;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Word& w = words[i];
    SCOPED_TRACE(w.wordID);
    // Ids run from 1 without gaps in list order, so the word with id n sits at index n - 1. Other
    // tests in this file rely on that when they look words up by id.
    EXPECT_EQ(w.wordID, static_cast<int>(i) + 1);
    EXPECT_EQ(w.wordNameEn, english[i]);
    EXPECT_EQ(w.wordType, 1);
    EXPECT_EQ(w.categoryID, 1);
    for (auto name : kNames) {
      const std::string& text = w.*name;
      // front() and back() are undefined on an empty string, so the check for stray spaces runs on
      // filled names alone.
      if (!text.empty()) {
        EXPECT_TRUE(text.front() != ' ' && text.back() != ' ') << '"' << text << '"';
      }
      // Words 97 to 100 have names in six languages and leave the other six fields empty.
      // Comparing member pointers tells which field the loop is at, which the text itself could
      // not.
      const bool onlyInSixLanguages = w.wordID >= 97 && (name == &Word::wordNameIt || name == &Word::wordNamePo ||
                                                          name == &Word::wordNameJp || name == &Word::wordNameCh ||
                                                          name == &Word::wordNameHi || name == &Word::wordNameAr);
      // Comparing for equality checks both directions: a name missing from words 1 to 96 fails,
      // and so does a name filled in from 97 on. For word 97, wordNameIt is empty and the flag is
      // true, so it passes.
      EXPECT_EQ(text.empty(), onlyInSixLanguages) << '"' << text << '"';
    }
    // insert() reports false in second when the name is already in the set, so two animals with
    // the same French name are caught at the later one.
    EXPECT_TRUE(french.insert(w.wordNameFr).second) << "French name shared: " << w.wordNameFr;
  }
}

// The comparison is by bytes, which is why accented letters are passed as strings and not as
// single chars: "é" takes two bytes in UTF-8. An empty prefix list gives false.
bool StartsWithAny(std::string_view text, const std::vector<std::string_view>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return text.starts_with(p); });
}

// le + masculine and la + feminine before a consonant or an h aspiré; l' before a
// vowel or an h muet, whatever the gender; les for a plural. Every noun in h is
// listed as one or the other. The words and the picture-scene objects alike.
TEST_F(CatalogueTest, EveryFrenchArticleAgreesWithTheGenderAndTheFirstSound) {
  const std::vector<std::string_view> vowels = {"a", "e", "i", "o", "u", "y", "à", "â", "é", "è", "ê",
                                                "ë", "î", "ï", "ô", "ù", "û", "ü", "œ"};
  // Matched against the whole noun, not a prefix. A new name whose noun begins with h has to be
  // added to this set or the next one before the test passes.
  const std::set<std::string_view> hAspire = {"hérisson", "hibou", "homard", "hyène"};
  const std::set<std::string_view> hMuet = {"hippopotame", "hirondelle"};
  // The checks for one name, shared by words and scene objects. The ASSERT inside returns from the
  // lambda alone, so a name with a bad gender is reported and the loops go on to the next.
  const auto check = [&](int id, std::string_view name) {
    SCOPED_TRACE(std::string(name));
    const std::string gender = Catalogue::FrenchGenderOf(id);
    ASSERT_TRUE(gender == "m" || gender == "f") << "gender \"" << gender << '"';
    // "l'abeille" gives 2; "le chat" has its space at 2 and gives 3. A name without a space gives
    // 0, because npos + 1 wraps round, and the empty article then fails the comparison with "le "
    // or "la ".
    const std::size_t nounStart = name.starts_with("l'") ? 2 : name.find(' ') + 1;
    // The noun ends at the next space or hyphen, so the lists need just the first part of a
    // compound: "l'étoile de mer" yields "étoile". When neither follows, the count is huge and
    // substr() cuts it at the end of the name.
    const std::string_view noun = name.substr(nounStart, name.find_first_of(" -", nounStart) - nounStart);
    if (noun.starts_with("h")) {
      EXPECT_TRUE(hAspire.contains(noun) || hMuet.contains(noun)) << "noun in h not listed as aspiré or muet";
    }
    // A noun in h elides only when it is listed as muet. The letter h is absent from the vowels,
    // so an aspiré such as "hibou" comes out false and must keep its le or la.
    const bool elides = StartsWithAny(noun, vowels) || hMuet.contains(noun);
    if (name.starts_with("l'")) {
      EXPECT_TRUE(elides) << "l' before a consonant or an h aspiré";
    } else if (!name.starts_with("les ")) {
      // substr(0, nounStart) is the article with its space, so "le chat" is compared as "le " and
      // must match the gender stored for the id. Plurals skip this, since les is the same for both
      // genders.
      EXPECT_EQ(name.substr(0, nounStart), gender == "m" ? "le " : "la ");
      EXPECT_FALSE(elides) << "le/la before a vowel or an h muet";
    }
  };
  for (const Word& w : Catalogue::Words()) check(w.wordID, w.wordNameFr);
  for (const WordPremium& o : Catalogue::PictureSceneObjects()) check(o.wordID, o.wordNameFr);
  // The catalogue ends at id 100; the next id must give an empty gender, not a read past the
  // table.
  EXPECT_EQ(Catalogue::FrenchGenderOf(101), "");
}

// The line is filled where the article hides the gender, after l' or les, and stays empty for
// names such as "le chat" (3) and "le hérisson" (97), whose article already shows it.
TEST_F(CatalogueTest, GenderLineShowsTheGenderOfElidedAndPluralFrenchNames) {
  // The gender line depends on this global, so it is set before the first call; the end of the
  // test switches it to show that other languages get no line.
  GlobalsManager::fieldLanguage = "wordNameFr";
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "une abeille"}, {27, "un ours"}, {53, "un ours polaire"}, {99, "une étoile de mer"},
      {77, "un hippopotame"}, {3, ""}, {97, ""}, {48, ""}};
  for (const auto& [id, line] : cases)
    EXPECT_EQ(GlobalsManager::GetWordGenderLine(Catalogue::Words()[static_cast<std::size_t>(id - 1)]), line) << id;

  // A copy with a plural name put in, so the shared catalogue stays as it is. The id is still 1,
  // and the expected féminin comes from that id, since "les abeilles" does not show a gender.
  Word plural = Catalogue::Words()[0];
  plural.wordNameFr = "les abeilles";
  EXPECT_EQ(GlobalsManager::GetWordGenderLine(plural), "féminin pluriel");
  plural = Catalogue::Words()[26];
  plural.wordNameFr = "les ours";
  EXPECT_EQ(GlobalsManager::GetWordGenderLine(plural), "masculin pluriel");

  const std::map<int, std::string> objectLines = {
      {100110, "un arbre"}, {100202, "un éléphant"}, {100206, "une autruche"}, {100307, "une étoile de mer"},
      {100101, ""}, {100111, ""}};
  // Counts the matches, because the loop skips ids that are not in the map. Without the count, an
  // expected object missing from the scenes would go unnoticed.
  std::size_t found = 0;
  for (const WordPremium& object : Catalogue::PictureSceneObjects()) {
    auto expected = objectLines.find(object.wordID);
    if (expected == objectLines.end()) continue;
    EXPECT_EQ(GlobalsManager::GetPremiumWordGenderLine(object), expected->second) << object.wordID;
    ++found;
  }
  EXPECT_EQ(found, objectLines.size());

  Word stored = Catalogue::Words()[0];
  // Id 1 in category 2 is a different word from the bee, so the gender kept for catalogue id 1
  // must not be applied to it.
  stored.categoryID = 2;
  EXPECT_EQ(GlobalsManager::GetWordGenderLine(stored), "") << "an id of another category is not the catalogue's";
  GlobalsManager::fieldLanguage = "wordNameIt";
  EXPECT_EQ(GlobalsManager::GetWordGenderLine(Catalogue::Words()[0]), "") << "l'ape: French only";
  EXPECT_EQ(GlobalsManager::GetPremiumWordGenderLine(Catalogue::PictureSceneObjects()[9]), "") << "French only";
}

// Word 86 has its own spoken text, "la perdri"; word 1 has none and falls back to its written
// name. Word 97 has no Italian name to fall back on, and an unknown id or language code gives an
// empty string.
TEST_F(CatalogueTest, PronunciationIsTheTableTextOrTheWrittenName) {
  EXPECT_EQ(Catalogue::PronunciationOf(86, "fr"), "la perdri");
  EXPECT_EQ(Catalogue::PronunciationOf(1, "fr"), "l'abeille");
  EXPECT_EQ(Catalogue::PronunciationOf(97, "it"), "");
  EXPECT_EQ(Catalogue::PronunciationOf(101, "fr"), "");
  EXPECT_EQ(Catalogue::PronunciationOf(1, "xx"), "");
}

TEST_F(CatalogueTest, FirstStartBuildsTheHundredWordsAndStoresNothing) {
  StartUp();
  ASSERT_EQ(GlobalsManager::wordList.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    const Word& w = *GlobalsManager::wordList[static_cast<std::size_t>(i)];
    EXPECT_EQ(w.wordID, i + 1);
    // One sum covers the seven status fields; for flags that are never negative, zero means that
    // none is set.
    EXPECT_EQ(w.learnStatus + w.favoriteStatus + w.fallStatus + w.quizStatus + w.typeStatus + w.extra1Status +
                  w.extra2Status,
              0);
  }
  // The list comes from the built-in catalogue, so a first start must leave the key absent. A
  // stored copy would take the place of the catalogue on later starts.
  EXPECT_FALSE(Store().HasStringKey("words"));
  for (const char* property : {"learnCount", "fallCount", "quizCount", "typeCount", "missionCount"})
    EXPECT_NE(std::find(analytics_->calls.begin(), analytics_->calls.end(), std::string("property ") + property + "=0"),
              analytics_->calls.end())
        << property;

  const Category& animals = *GlobalsManager::categoryList.at(0);
  EXPECT_EQ(animals.appID, 1);
  EXPECT_EQ(animals.categoryID, 1);
  EXPECT_EQ(animals.categoryName, "Animals");
  EXPECT_EQ(animals.categoryStatus, 1);
  EXPECT_EQ(animals.categoryImage, 1);
}

// Checks the general rules on every object first, then one object in full, so a shifted row shows
// up even when its fields are plausible.
TEST_F(CatalogueTest, PictureScenesHoldTheirObjectsWithNamesAndPlaces) {
  const auto& objects = Catalogue::PictureSceneObjects();
  ASSERT_EQ(objects.size(), 32u);
  std::map<int, int> perScene;
  std::set<int> ids;
  for (const WordPremium& o : objects) {
    SCOPED_TRACE(o.wordID);
    EXPECT_GT(o.wordID, 100000) << "apart from catalogue and downloaded word ids";
    EXPECT_TRUE(ids.insert(o.wordID).second) << "unique";
    EXPECT_EQ(o.imgBackground, o.categoryID) << "one background per scene";
    ++perScene[o.categoryID];
    // The fields are looked up by their text names here, unlike the member pointers used for Word,
    // so this also checks that WordNameField knows each of the twelve names.
    for (const char* field : {"wordNameEn", "wordNameFr", "wordNameDe", "wordNameTr", "wordNameRu", "wordNameIt",
                              "wordNameSp", "wordNamePo", "wordNameJp", "wordNameCh", "wordNameHi", "wordNameAr"})
      EXPECT_FALSE(WordNameField(o, field)->empty()) << field;
    EXPECT_TRUE(o.wordNameFr.starts_with("le ") || o.wordNameFr.starts_with("la ") ||
                o.wordNameFr.starts_with("l'"))
        << o.wordNameFr;
    EXPECT_GT(o.scale.x, 0);
    EXPECT_GT(o.scale.y, 0);
    EXPECT_EQ(o.learnStatus + o.favoriteStatus + o.playStatus, 0);
  }
  // The three scenes add up to the 32 objects asserted above. With 11 objects in the first scene,
  // index 13 is the third of the second scene, which is id 100203.
  EXPECT_EQ(perScene, (std::map<int, int>{{1, 11}, {2, 10}, {3, 11}}));

  const WordPremium& lion = objects[13];
  EXPECT_EQ(lion.wordID, 100203);
  EXPECT_EQ(lion.wordNameFr, "le lion");
  EXPECT_EQ(lion.wordNameAr, "أسد");
  EXPECT_EQ(lion.position, (engine::Vec2{-900, -240}));
  EXPECT_EQ(lion.scale, (engine::Vec3{2.88f, 3.2f, 1}));
}

TEST_F(CatalogueTest, FirstStartBuildsThePictureScenesAndStoresNothing) {
  StartUp();
  ASSERT_EQ(GlobalsManager::wordPremiumList.size(), Catalogue::PictureSceneObjects().size());
  EXPECT_EQ(GlobalsManager::wordPremiumList[0]->wordNameEn, "horse");
  EXPECT_EQ(GlobalsManager::GetPremiumWordsCount(3), 11);
  EXPECT_FALSE(Store().HasStringKey("premiumWords"));
}

TEST_F(CatalogueTest, StoredWordsReplaceTheCatalogueOncePerProcess) {
  Store().SetString("appVersion", "iap3");
  // Three words in the order 3, 1, 2. The result must keep that order and not be topped up to a
  // hundred, and word 2 stays although it has no French name.
  Store().SetString("words", R"({"Items":[{"wordID":3,"wordNameFr":"le chat","categoryID":1,"learnStatus":1},)"
                             R"({"wordID":1,"wordNameFr":"l'abeille","categoryID":1},{"wordID":2,"categoryID":1}]})");
  StartUp();
  EXPECT_EQ(IdsOf(GlobalsManager::wordList), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(GlobalsManager::wordList[0]->learnStatus, 1);

  GlobalsManager::wordList[1]->learnStatus = 1;  // changed, not yet saved
  // The list holds pointers, so comparing it with this copy after the second StartUp checks that
  // the very same objects are still there, not equal ones read again from the store.
  const auto kept = GlobalsManager::wordList;
  StartUp();
  EXPECT_EQ(GlobalsManager::wordList, kept) << "the list in memory is kept on the next start screen";
  EXPECT_EQ(GlobalsManager::wordList[1]->learnStatus, 1);
}

// Two starts in a row must not append a second set: one category and thirteen missions remain. A
// stored category list then replaces the built one when InitCategory runs, and the call returns
// the stored text unchanged.
TEST_F(CatalogueTest, CategoriesAndMissionsAreRebuiltOrReloadedWithoutDuplicates) {
  StartUp();
  StartUp();
  EXPECT_EQ(GlobalsManager::categoryList.size(), 1u);
  EXPECT_EQ(GlobalsManager::missionList.size(), 13u);

  Store().SetString("categories", R"({"Items":[{"appID":1,"categoryID":1,"categoryName":"Animals","categoryStatus":1},)"
                                  R"({"appID":1,"categoryID":2,"categoryName":"Fruits","categoryStatus":3}]})");
  EXPECT_EQ(GlobalsManager::InitCategory(), Store().GetString("categories"));
  ASSERT_EQ(GlobalsManager::categoryList.size(), 2u);
  EXPECT_EQ(GlobalsManager::categoryList[1]->categoryName, "Fruits");
}

TEST_F(CatalogueTest, UnfilteredLanguageKeepsWordsWithoutANameInIt) {
  GlobalsManager::appLanguage = "it";
  // Run on its own instead of through StartUp, with the language set by hand. Word 100 has no
  // Italian name and must still be in the list.
  GlobalsManager::InitVocabulary();
  ASSERT_EQ(GlobalsManager::wordList.size(), 100u);
  EXPECT_EQ(GlobalsManager::wordList[99]->wordNameIt, "");
}

using LanguageTest = CoreTest;

// Choosing a language fills the globals and writes four keys to the store; the next test starts
// from those same keys.
TEST_F(LanguageTest, AppElevenTeachesFrenchAndStoresIt) {
  GlobalsManager::ChooseAppLanguage();
  EXPECT_EQ(GlobalsManager::appLanguage, "fr");
  EXPECT_EQ(GlobalsManager::fieldLanguage, "wordNameFr");
  EXPECT_EQ(Store().GetString("appLanguage"), "fr");
  EXPECT_EQ(Store().GetString("appLanguageText"), "FRENCH");
  EXPECT_EQ(Store().GetString("soundFolder"), "soundsFr");
  EXPECT_EQ(Store().GetString("fieldLanguage"), "wordNameFr");
}

TEST_F(LanguageTest, StoredLanguageWinsOverTheAppNumber) {
  Store().SetString("appLanguage", "de");
  Store().SetString("appLanguageText", "GERMAN");
  Store().SetString("soundFolder", "soundsDe");
  Store().SetString("fieldLanguage", "wordNameDe");
  StartUp();
  EXPECT_EQ(GlobalsManager::appLanguage, "de");
  EXPECT_EQ(GlobalsManager::appLanguageText, "GERMAN");
  EXPECT_EQ(GlobalsManager::soundFolder, "soundsDe");
  // The name is picked through fieldLanguage, so this also shows that the stored field name took
  // effect and not only the language code.
  EXPECT_EQ(GlobalsManager::GetWordName(*GlobalsManager::wordList[2]), "die Katze");
}

// GetAppLanguage leaves the globals empty for an unknown number, and ChooseAppLanguage is what
// supplies English. The fallback stays out of the store, since a stored language wins over the app
// number on later starts.
TEST_F(LanguageTest, AppNumberOutsideTheTableSetsNothingAndTheGameFallsBackToEnglish) {
  GlobalsManager::selectedAppID = 60;
  GlobalsManager::GetAppLanguage();
  EXPECT_EQ(GlobalsManager::appLanguage, "");
  EXPECT_EQ(GlobalsManager::fieldLanguage, "");
  EXPECT_FALSE(Store().HasStringKey("appLanguage"));

  GlobalsManager::ChooseAppLanguage();
  EXPECT_EQ(GlobalsManager::appLanguage, "en");
  EXPECT_EQ(GlobalsManager::fieldLanguage, "wordNameEn");
  EXPECT_FALSE(Store().HasStringKey("appLanguage")) << "the fallback is not stored";
}

TEST_F(LanguageTest, LanguageTableByAppNumber) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "en"}, {57, "en"}, {59, "sp"}, {81, "sp"}, {3, "fr"}, {11, "fr"}, {35, "fr"},
      {2, "de"}, {51, "de"}, {4, "tr"}, {46, "tr"}, {5, "ru"}, {47, "ru"}, {58, "ch"}};
  for (const auto& [app, code] : cases) {
    // Stops before the pointer is used on the next line, because LanguageOfApp returns null for a
    // number it does not know.
    ASSERT_NE(LanguageOfApp(app), nullptr) << app;
    EXPECT_EQ(LanguageOfApp(app)->appLanguage, code) << app;
  }
  // 49 and 60 lie between numbers that are known, so a plain range check in the lookup would not
  // be enough.
  for (int app : {-1, 49, 60, 82}) EXPECT_EQ(LanguageOfApp(app), nullptr) << app;
}

// An unknown field name falls back to the English name, as "wordNameXx" shows by giving "bee".
TEST_F(LanguageTest, WordNameReadsTheFieldNamedByFieldLanguage) {
  const Word& bee = Catalogue::Words()[0];
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"wordNameFr", "l'abeille"}, {"wordNameEn", "bee"}, {"wordNameJp", "蜂"}, {"wordNameAr", "نحلة"},
      {"wordNameHi", "मधुमक्खी"},  {"wordNameXx", "bee"}};
  for (const auto& [field, name] : cases) {
    GlobalsManager::fieldLanguage = field;
    EXPECT_EQ(GlobalsManager::GetWordName(bee), name) << field;
  }
  WordPremium cup;
  cup.wordNameSp = " la taza ";
  GlobalsManager::fieldLanguage = "wordNameSp";
  EXPECT_EQ(GlobalsManager::GetPremiumWordName(cup), " la taza ") << "untrimmed";
}

using FamilyTest = CoreTest;

// The groups are built twice on purpose: the count must stay 35, so a rebuild replaces the list
// and does not add to it.
TEST_F(FamilyTest, GroupsPromoteOneSiblingOfEveryOtherLanguage) {
  GlobalsManager::InitAppGroups();
  GlobalsManager::InitAppGroups();
  EXPECT_EQ(GlobalsManager::appGroupList.size(), 35u);
  for (const auto& group : GlobalsManager::appGroupList) {
    EXPECT_LE(group->appList.size(), 17u);
    for (int sibling : group->appList) {
      EXPECT_NE(sibling, group->appID);
      // at() throws when a sibling has no slot in the title table, and the empty check catches a
      // number that has a slot but no title.
      EXPECT_FALSE(GlobalsManager::appTitles.at(static_cast<std::size_t>(sibling)).empty());
      EXPECT_NE(LanguageOfApp(sibling)->appLanguage, LanguageOfApp(group->appID)->appLanguage);
    }
  }
  auto own = GlobalsManager::GetSelectedAppGroup(11);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->appList.size(), 6u);
  EXPECT_EQ(GlobalsManager::GetSelectedAppGroup(60), nullptr);
}

TEST_F(FamilyTest, RateLinkOpensThisAppInTheStoreApplication) {
  // Both tables are indexed by app number, so they must have the same length; their last valid
  // index is 80.
  ASSERT_EQ(GlobalsManager::appAndroidIds.size(), 81u);
  ASSERT_EQ(GlobalsManager::appTitles.size(), 81u);
  EXPECT_EQ(GlobalsManager::appTitles[11], "Motmot French");
  GlobalsManager::OpenRateUrl();
  EXPECT_EQ(services_->openedUrls, (std::vector<std::string>{"market://details?id=com.motmot.french_11"}));

  // 90 is past the end of both tables. The count below stays at 1, the link opened by the first
  // call.
  GlobalsManager::selectedAppID = 90;
  GlobalsManager::OpenRateUrl();
  EXPECT_EQ(services_->openedUrls.size(), 1u) << "an app number outside the family opens nothing";
}

}  // namespace
