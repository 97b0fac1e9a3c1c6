// Stored progress: the exact JSON text of the lists, reading what older or damaged
// stores hold, unreadable texts kept aside, the status resets and the version marker.
#include <algorithm>
#include <filesystem>
#include <tuple>

#include <unistd.h>

#include "core/Catalogue.h"
#include "tests/core/CoreFixture.h"

namespace {

// Checks how the lists and settings of GlobalsManager turn into stored text and back. A save
// writes a whole list under its key as one object with an Items array, and a load replaces the
// list in memory with new records. StartUp combines stored and built-in data, and text it cannot
// read is copied to a second key. ApplyVersionMarker decides whether older data stays. Most tests
// work on the store the base fixture provides, while the marker tests near the end use a database
// file, because copies of that file are what they look for.
const std::string kFirstWord =
    R"({"wordID":1,"wordNameEn":"bee","wordNameFr":"l'abeille","wordNameDe":"die Biene","wordNameTr":"arı",)"
    R"("wordNameRu":"пчела","wordNameIt":"l'ape","wordNameSp":"la abeja","wordNamePo":"pszczoła","wordNameJp":"蜂",)"
    R"("wordNameCh":"蜜蜂","wordNameHi":"मधुमक्खी","wordNameAr":"نحلة","wordType":1,"categoryID":1,"learnStatus":0,)"
    R"("favoriteStatus":0,"fallStatus":0,"quizStatus":0,"typeStatus":0,"extra1Status":0,"extra2Status":0})";
// The member order is part of the expected text, as it is for the word above; moving a field in
// the writer breaks the comparison.
const std::string kFirstMission =
    R"({"missionID":1,"missionName":"Student","missionDesc":"Learn 10 words","missionIcon":"1_student","coins":10,)"
    R"("targetValue":10,"currentValue":0,"isCompleted":false,"isShown":false})";

using PersistenceTest = CoreTest;

TEST_F(PersistenceTest, StoredListsHaveTheExactCompactText) {
  StartUp();
  // The save returns the very text it stores, so the checks on it hold for the stored value too.
  const std::string words = GlobalsManager::SaveWordValuesJSON();
  // rfind with position 0 tests for a prefix. Carrying on into the second word also fixes the
  // separator, a comma without a space.
  EXPECT_EQ(words.rfind(R"({"Items":[)" + kFirstWord + R"(,{"wordID":2,)", 0), 0u) << words.substr(0, 600);
  EXPECT_EQ(words.substr(words.size() - 2), "]}");
  EXPECT_EQ(Store().GetString("words"), words);
  EXPECT_EQ(words.find('\n'), std::string::npos);
  EXPECT_EQ(words.find("\": "), std::string::npos) << "compact: no space after a member name";

  const std::string missions = GlobalsManager::SaveMissionValuesJSON();
  EXPECT_EQ(missions.rfind(R"({"Items":[)" + kFirstMission + R"(,{"missionID":2,)", 0), 0u) << missions;
  EXPECT_EQ(Store().GetString("missions"), missions);

  const std::string objects = GlobalsManager::SavePremiumWordValuesJSON();
  EXPECT_EQ(objects.rfind(R"({"Items":[{"wordID":100101,"wordNameEn":"horse","wordNameFr":"le cheval",)", 0), 0u)
      << objects.substr(0, 300);
  // Floats are written in their short form, 4.36 rather than the longer expansion of the float,
  // and whole numbers keep a decimal part, as in 220.0.
  EXPECT_NE(objects.find(R"("categoryID":1,"groupID":1,"learnStatus":0,"favoriteStatus":0,"playStatus":0,)"
                         R"("position":{"x":220.0,"y":20.0},"scale":{"x":4.36,"y":4.0,"z":1.0},"imgBackground":1})"),
            std::string::npos)
      << objects.substr(0, 600);
  EXPECT_EQ(Store().GetString("premiumWords"), objects);
}

TEST_F(PersistenceTest, NamesWithSpecialCharactersSurviveASaveAndALoad) {
  // Pairs of the name saved and the name expected back. Only the last differs: the bytes are not
  // valid UTF-8, so the stray one becomes one replacement character and the cut-off sequence of
  // two bytes becomes two.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"say \"bee\"", "say \"bee\""},
      {"back\\slash/", "back\\slash/"},
      {"two\nlines\ttab\x01", "two\nlines\ttab\x01"},
      {"ёжик 猫 نحلة मधुमक्खी 😀", "ёжик 猫 نحلة मधुमक्खी 😀"},
      {"bad \xff byte \xe2\x82", "bad \xEF\xBF\xBD byte \xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& [name, readBack] : cases) {
    auto word = std::make_shared<Word>();
    word->wordNameFr = name;
    // A list of one word replaces the built-in one, so a size of 1 after the load shows that the
    // text was read and no other list was used.
    GlobalsManager::wordList = {word};
    const std::string text = GlobalsManager::SaveWordValuesJSON();
    GlobalsManager::LoadWordValuesJSON();
    ASSERT_EQ(GlobalsManager::wordList.size(), 1u) << text;
    EXPECT_EQ(GlobalsManager::wordList[0]->wordNameFr, readBack) << text;
  }
  // An unreadable text would have been logged, so an empty log means each name was stored as valid
  // JSON.
  EXPECT_TRUE(log_.empty());
  // The indented form is for people to read, but the same reader must accept it.
  const std::string pretty = GlobalsManager::JsonHelper::ToJson(GlobalsManager::wordList, true);
  EXPECT_NE(pretty.find("\n    \"Items\": ["), std::string::npos) << pretty;
  EXPECT_EQ(GlobalsManager::JsonHelper::FromJson<Word>(pretty).size(), 1u);
}

TEST_F(PersistenceTest, FreshStoreWritesTheMarkerAndLanguageButNoList) {
  StartUp();
  EXPECT_EQ(Store().GetString("appVersion"), "iap3");
  EXPECT_EQ(Store().GetInt("totalCoins"), 20);
  EXPECT_EQ(GlobalsManager::totalCoins, 20);
  EXPECT_EQ(Store().GetString("appLanguage"), "fr");
  EXPECT_EQ(GlobalsManager::wordList.size(), 100u);
  EXPECT_EQ(GlobalsManager::categoryList.size(), 1u);
  EXPECT_EQ(GlobalsManager::missionList.size(), 13u);
  // The built-in lists exist in memory only until something saves them, so a fresh store has no
  // key for them.
  for (const char* key : {"words", "missions", "categories", "premiumWords"})
    EXPECT_FALSE(Store().HasStringKey(key)) << key;
}

TEST_F(PersistenceTest, SaveAndLoadKeepEveryNameAndStatusAndReplaceTheList) {
  StartUp();
  WordWithId(7)->learnStatus = 1;
  WordWithId(97)->favoriteStatus = 1;
  // Copies the pointers, not the words. That keeps the old records alive after the load has
  // replaced the list, so the two sets can be compared.
  const WordList before = GlobalsManager::wordList;
  const std::string saved = GlobalsManager::SaveWordValuesJSON();

  EXPECT_EQ(GlobalsManager::LoadWordValuesJSON(), saved);
  ASSERT_EQ(GlobalsManager::wordList.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    const Word& a = *before[i];
    const Word& b = *GlobalsManager::wordList[i];
    // A pointer taken before a load still refers to the old record, and changes made through it no
    // longer reach the list.
    EXPECT_NE(&a, &b) << "a load makes new records";
    EXPECT_EQ(a.wordID, b.wordID);
    for (auto name : {&Word::wordNameEn, &Word::wordNameFr, &Word::wordNameDe, &Word::wordNameTr, &Word::wordNameRu,
                      &Word::wordNameIt, &Word::wordNameSp, &Word::wordNamePo, &Word::wordNameJp, &Word::wordNameCh,
                      &Word::wordNameHi, &Word::wordNameAr})
      EXPECT_EQ(a.*name, b.*name) << a.wordID;
    EXPECT_EQ(a.learnStatus, b.learnStatus);
    EXPECT_EQ(a.favoriteStatus, b.favoriteStatus);
  }
  EXPECT_EQ(GlobalsManager::SaveWordValuesJSON(), saved) << "a load and a save give the same text";
}

TEST_F(PersistenceTest, ReadingMatchesMembersByNameAndKeepsDefaultsForMissingOnes) {
  // Mixes members the reader does not know (colour, version) with missing ones, a string where an
  // int belongs, a whole number written as 1.0, and a number too large for an int. One bad member
  // costs that member alone, not the word or the list.
  Store().SetString("words",
                    R"({"Items":[{"wordID":4,"wordNameFr":"la poule","colour":"red","learnStatus":1,"extra1Status":0},)"
                    R"({"wordNameEn":"dog","wordID":6,"fallStatus":"1","quizStatus":1.0,"typeStatus":99999999999}],)"
                    R"("version":2})");
  GlobalsManager::LoadWordValuesJSON();
  ASSERT_EQ(GlobalsManager::wordList.size(), 2u);
  const Word& hen = *GlobalsManager::wordList[0];
  EXPECT_EQ(hen.wordID, 4);
  EXPECT_EQ(hen.wordNameFr, "la poule");
  EXPECT_EQ(hen.learnStatus, 1);
  EXPECT_EQ(hen.extra2Status, 0) << "missing member keeps the constructor value";
  EXPECT_EQ(hen.wordNameEn, "");
  const Word& dog = *GlobalsManager::wordList[1];
  EXPECT_EQ(dog.wordID, 6) << "order of members does not matter";
  EXPECT_EQ(dog.wordNameEn, "dog");
  EXPECT_EQ(dog.fallStatus, 0) << "a member of another type is treated as missing";
  // 1.0 has no fraction and is taken as the int 1, unlike the quoted "1" above.
  EXPECT_EQ(dog.quizStatus, 1);
  EXPECT_EQ(dog.typeStatus, 0) << "a number outside the int range is treated as missing";
  EXPECT_TRUE(log_.empty());
}

TEST_F(PersistenceTest, PictureSceneObjectsStoreVectorsAsMembers) {
  // The constructor takes the scale before the position, while the stored text has the position
  // first; swapping them here would not match the expected text. The five numbers after the names
  // are category, group, learn, favourite and play status.
  GlobalsManager::wordPremiumList = {std::make_shared<WordPremium>(
      5, "cup", "la tasse", "", "", "", "", "", "", "", "", "", "", 2, 3, 1, 0, 1, engine::Vec3{1.5f, 0.1f, 1},
      engine::Vec2{-120.25f, 40}, 7)};
  const std::string text = GlobalsManager::SavePremiumWordValuesJSON();
  // The float 0.1f has to appear as 0.1, without the extra digits it would show when widened to a
  // double.
  EXPECT_NE(text.find(R"("categoryID":2,"groupID":3,"learnStatus":1,"favoriteStatus":0,"playStatus":1,)"
                      R"("position":{"x":-120.25,"y":40.0},"scale":{"x":1.5,"y":0.1,"z":1.0},"imgBackground":7})"),
            std::string::npos)
      << text;
  // Emptied first, so the object found below can only come from the stored text.
  GlobalsManager::wordPremiumList.clear();
  GlobalsManager::LoadPremiumWordValuesJSON();
  ASSERT_EQ(GlobalsManager::wordPremiumList.size(), 1u);
  const WordPremium& cup = *GlobalsManager::wordPremiumList[0];
  EXPECT_EQ(cup.position, (engine::Vec2{-120.25f, 40}));
  // The short form of 0.1 must read back as exactly the same float, which is why this compares for
  // equality without a tolerance.
  EXPECT_EQ(cup.scale, (engine::Vec3{1.5f, 0.1f, 1}));
  EXPECT_EQ(cup.imgBackground, 7);
  EXPECT_EQ(cup.wordNameFr, "la tasse");
}

TEST_F(PersistenceTest, VectorMembersOutsideTheFloatRangeKeepTheirDefault) {
  // The largest float is about 3.4028e38, so 1e300 and -3.5e38 do not fit while 3.4e38 just does.
  // Each component is judged alone: x falls back to 0 and y keeps its stored value.
  Store().SetString("premiumWords", R"({"Items":[{"wordID":9,"position":{"x":1e300,"y":-2.5},)"
                                    R"("scale":{"x":-3.5e38,"y":3.4e38,"z":0.001}}]})");
  GlobalsManager::LoadPremiumWordValuesJSON();
  ASSERT_EQ(GlobalsManager::wordPremiumList.size(), 1u);
  const WordPremium& object = *GlobalsManager::wordPremiumList[0];
  EXPECT_EQ(object.position, (engine::Vec2{0, -2.5f}));
  EXPECT_EQ(object.scale, (engine::Vec3{0, 3.4e38f, 0.001f}));
  EXPECT_TRUE(log_.empty());
}

TEST_F(PersistenceTest, StoredPictureSceneProgressIsRestoredAtStartUp) {
  // Object 8 is not in the built-in table. Object 100102 is, but carries an outdated name and
  // position, so the test can tell which members are taken from the store.
  Store().SetString("premiumWords", R"({"Items":[{"wordID":8,"categoryID":1,"learnStatus":1},)"
                                    R"({"wordID":100102,"wordNameEn":"old cow","categoryID":1,"learnStatus":1,)"
                                    R"("favoriteStatus":1,"playStatus":1,"position":{"x":5.0,"y":5.0}}]})");
  StartUp();
  const WordPremiumList& objects = GlobalsManager::wordPremiumList;
  // The built-in objects keep their order, with 100102 second, and the unknown one is added at the
  // end.
  ASSERT_EQ(objects.size(), Catalogue::PictureSceneObjects().size() + 1);
  const WordPremium& cow = *objects[1];
  ASSERT_EQ(cow.wordID, 100102);
  // Of a built-in object, the three status values are what the store contributes.
  EXPECT_EQ(std::make_tuple(cow.learnStatus, cow.favoriteStatus, cow.playStatus), std::make_tuple(1, 1, 1));
  EXPECT_EQ(cow.wordNameEn, "cow") << "names and places come from the built-in table";
  EXPECT_EQ(cow.position, (engine::Vec2{720, -40}));
  EXPECT_EQ(objects[0]->learnStatus, 0) << "objects without stored progress start fresh";
  EXPECT_EQ(objects.back()->wordID, 8) << "a stored object that is not built in is kept";
  EXPECT_EQ(objects.back()->learnStatus, 1);

  objects[0]->playStatus = 1;  // changed, not yet saved
  // The store knows nothing of this change, so a start that read the list again would show 0 here.
  StartUp();
  EXPECT_EQ(GlobalsManager::wordPremiumList[0]->playStatus, 1) << "the list in memory is kept on the next start";
}

struct UnreadableCase {
  std::string key;
  std::string text;
  std::size_t builtInSize;
};

// Builds long lists without writing them out: head, the item a number of times, then tail. The
// case below uses 10000 items, each with a trailing comma, and a last one in the tail, 10001 in
// all.
std::string Repeated(const std::string& item, int times, const std::string& head, const std::string& tail) {
  std::string text = head;
  for (int i = 0; i < times; ++i) text += item;
  return text + tail;
}

TEST_F(PersistenceTest, UnreadableStoredTextIsKeptAsideAndTheBuiltInListUsed) {
  // The texts fail in different ways: cut off, no outer object, Items of the wrong type or
  // spelling, items that are no objects, a NUL byte after a valid list, too many items, nesting
  // too deep and too much text. The sizes are those of the built-in lists that have to step in.
  const std::vector<UnreadableCase> cases = {
      {"words", R"({"Items":[{"wordID":1,"learnSt)", 100},
      {"words", R"([{"wordID":1}])", 100},
      {"words", R"({"Items":{"wordID":1}})", 100},
      {"missions", R"({"items":[]})", 13},
      {"missions", R"({"Items":[3,4]})", 13},
      {"categories", "garbage", 1},
      {"premiumWords", "null", 32},
      {"words", std::string(R"({"Items":[]})") + std::string(1, '\0') + "]}", 100},
      {"words", Repeated("{},", 10000, R"({"Items":[)", "{}]}"), 100},
      {"missions", R"({"Items":[{"missionID":1,"coins":[[[[[[[1]]]]]]]}]})", 13},
      {"categories", R"({"Items":[{"categoryName":")" + std::string(4 * 1024 * 1024, 'x') + R"("}]})", 1},
  };
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.key + " = " + c.text.substr(0, 80));
    // The lists are static, so without this the list of the case before would still be in memory.
    GlobalsManager::ResetForTests();
    engine::SetPrefs(std::make_unique<engine::PrefStore>());
    // With the current marker in place the version step leaves the store alone, so what the test
    // sees comes from the reading of the list.
    Store().SetString("appVersion", "iap3");
    Store().SetString(c.key, c.text);
    log_.clear();

    StartUp();

    // Compared as a whole string, so the text after a NUL byte must survive the copy as well.
    EXPECT_EQ(Store().GetString(c.key + ".unreadable"), c.text);
    EXPECT_EQ(Store().GetString(c.key), c.text) << "nothing replaced the stored text yet";
    // One message for each damaged text, which names the key where the copy was put.
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find(c.key + ".unreadable"), std::string::npos) << log_[0];
    const std::size_t size = c.key == "words"        ? GlobalsManager::wordList.size()
                             : c.key == "missions"   ? GlobalsManager::missionList.size()
                             : c.key == "categories" ? GlobalsManager::categoryList.size()
                                                     : GlobalsManager::wordPremiumList.size();
    EXPECT_EQ(size, c.builtInSize);
  }
}

TEST_F(PersistenceTest, ResetOperationsClearOneStatusOnEveryWordAndStoreIt) {
  StartUp();
  // All four statuses start at 1, so the checks below show that the quiz reset clears its own and
  // leaves the other three.
  for (const auto& w : GlobalsManager::wordList) w->learnStatus = w->fallStatus = w->quizStatus = w->typeStatus = 1;
  const WordList before = GlobalsManager::wordList;

  GlobalsManager::ResetQuizWords();

  // The reset saves the list and loads it again, so word pointers held from before are out of
  // date.
  EXPECT_NE(GlobalsManager::wordList[0], before[0]) << "the list is reloaded";
  for (const auto& w : GlobalsManager::wordList) {
    EXPECT_EQ(w->quizStatus, 0);
    EXPECT_EQ(w->learnStatus, 1);
    EXPECT_EQ(w->fallStatus, 1);
    EXPECT_EQ(w->typeStatus, 1);
  }
  EXPECT_EQ(Store().GetString("words"), GlobalsManager::JsonHelper::ToJson(GlobalsManager::wordList));
}

// hasMarker tells a store without a marker from one whose marker is empty; the two are treated
// differently.
struct MarkerCase {
  const char* name;
  bool hasMarker;
  std::string marker;
  bool wiped;
  int coins;
};

TEST_F(PersistenceTest, VersionMarkerWipesForeignDataAndGivesNewStoresTwentyCoins) {
  // Without a marker the other keys stay, but the coins go from 75 to 20. A readable foreign
  // marker, the empty one included, wipes the store. A marker with a replacement or control
  // character counts as damaged rather than foreign, so both the data and the 75 coins stay.
  const std::vector<MarkerCase> cases = {
      {"no marker: data survives, coins set once", false, "", false, 20},
      {"empty marker counts as another version", true, "", true, 20},
      {"another version", true, "iap2", true, 20},
      {"this version: nothing happens", true, "iap3", false, 75},
      {"damaged marker: what is stored is kept", true, "ia\xEF\xBF\xBDp3", false, 75},
      {"marker with a control character is unreadable too", true, "iap\x01", false, 75},
  };
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.name);
    GlobalsManager::ResetForTests();
    engine::SetPrefs(std::make_unique<engine::PrefStore>());
    Store().SetInt("points", 300);
    Store().SetInt("totalCoins", 75);
    // The balance is held in memory and in the store. Both start at 75 so that the checks catch a
    // rule that updates one and forgets the other.
    GlobalsManager::totalCoins = 75;
    if (c.hasMarker) Store().SetString("appVersion", c.marker);

    GlobalsManager::ApplyVersionMarker();

    // The points key stands for all other stored data: it is gone after a wipe and present
    // otherwise.
    EXPECT_EQ(Store().HasIntKey("points"), !c.wiped);
    // The current marker is written in every case, the damaged ones included.
    EXPECT_EQ(Store().GetString("appVersion"), "iap3");
    EXPECT_EQ(Store().GetInt("totalCoins"), c.coins);
    EXPECT_EQ(GlobalsManager::totalCoins, c.coins);
  }
}

// A store in a file of its own folder, for the copies the marker rule keeps.
class VersionMarkerFileTest : public CoreTest {
 protected:
  // The folder is emptied first, since copies from an earlier run with the same process id would
  // be counted as this test's own.
  void SetUp() override {
    CoreTest::SetUp();
    folder_ = std::filesystem::path(testing::TempDir()) / ("motmot-marker-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    path_ = (folder_ / "prefs.sqlite").string();
  }
  void TearDown() override {
    // Lets go of the open store before its folder is deleted.
    engine::SetPrefs(nullptr);
    std::filesystem::remove_all(folder_);
    CoreTest::TearDown();
  }
  // Writes through a store of its own that closes on return, so the test can open the file afresh.
  // A failed ASSERT in here ends this helper but not the test that called it.
  void StoreProgress(const std::string& marker) {
    engine::PrefStore store(path_);
    store.SetString("appVersion", marker);
    store.SetInt("points", 300);
    store.SetInt("totalCoins", 75);
    store.SetString("words", R"({"Items":[]})");
    ASSERT_TRUE(store.Commit());
  }
  // Recognises the copies by the prefix of their file names; the live database does not match it
  // because its name ends before that part.
  std::vector<std::filesystem::path> Copies() const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      if (entry.path().filename().string().rfind("prefs.sqlite.before-", 0) == 0) found.push_back(entry.path());
    return found;
  }
  std::filesystem::path folder_;
  std::string path_;
};

TEST_F(VersionMarkerFileTest, ACopyOfTheOldStoreIsKeptBeforeAnythingIsReplaced) {
  struct Case {
    const char* label;
    bool hasMarker;
    std::string marker, copyPrefix;
  };
  for (const Case& c : {Case{"another version", true, "iap2", "prefs.sqlite.before-iap2-"},
                        Case{"no marker", false, "", "prefs.sqlite.before-unmarked-"}}) {
    SCOPED_TRACE(c.label);
    // A new folder for each case, so the copy made in the first is not counted in the second.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    StoreProgress(c.marker);
    // StoreProgress writes a marker even when it is empty, and an empty marker counts as another
    // version. The key has to be deleted to get a store without one. The inner scope closes this
    // store before the file is opened again below.
    if (!c.hasMarker) {
      engine::PrefStore store(path_);
      store.DeleteKey("appVersion");
      ASSERT_TRUE(store.Commit());
    }
    engine::SetPrefs(std::make_unique<engine::PrefStore>(path_));
    GlobalsManager::ApplyVersionMarker();
    ASSERT_TRUE(engine::Prefs().Commit());
    // The coins are replaced in both cases, also without a marker, which is why that case needs a
    // copy too.
    EXPECT_EQ(engine::Prefs().GetInt("totalCoins"), 20);
    const auto copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].filename().string().rfind(c.copyPrefix, 0), 0u) << copies[0];
    // The copy opens as a store of its own and holds the old values: 75 coins, where the live
    // store now has 20.
    const engine::PrefStore copy(copies[0].string());
    EXPECT_EQ(copy.GetInt("points"), 300);
    EXPECT_EQ(copy.GetInt("totalCoins"), 75);
    EXPECT_EQ(copy.GetString("words"), R"({"Items":[]})");
  }
}

TEST_F(VersionMarkerFileTest, WithoutACopyNothingIsReplaced) {
  StoreProgress("iap2");
  // Opened while the file still exists; the open store keeps answering after its folder is gone.
  engine::SetPrefs(std::make_unique<engine::PrefStore>(path_));
  // The data folder goes away under the open store: no copy can be written there.
  std::filesystem::remove_all(folder_);
  GlobalsManager::ApplyVersionMarker();
  // If no copy can be written, the version step gives up before changing anything. The old marker
  // stays too, so the store still counts as coming from another version.
  EXPECT_EQ(engine::Prefs().GetInt("points"), 300);
  EXPECT_EQ(engine::Prefs().GetInt("totalCoins"), 75);
  EXPECT_EQ(engine::Prefs().GetString("appVersion"), "iap2");
}

TEST_F(PersistenceTest, KeysAreDeclaredWithTheirStoredTypeAndDefault) {
  // Nothing is stored yet, so these reads return the default declared with each key.
  EXPECT_EQ(GlobalsManager::prefsCountPrizes.Read(), 4);
  EXPECT_EQ(GlobalsManager::prefsRateCounter.Read(), 1);
  EXPECT_EQ(GlobalsManager::prefsRateRemind.Read(), "maybe");
  EXPECT_EQ(GlobalsManager::prefsSystemSoundStatus.Read(), 1);
  Store().SetString("countPrizes", "2");
  // Text under the same name does not count as a value for an int key, so the default of 4 is
  // returned instead of 2.
  EXPECT_EQ(GlobalsManager::prefsCountPrizes.Read(), 4) << "a string is never read as an int";
  // Writing through the declared key stores an int, which the typed getter then finds.
  GlobalsManager::prefsCountPrizes.Write(2);
  EXPECT_EQ(Store().GetInt("countPrizes"), 2);
}

}  // namespace
