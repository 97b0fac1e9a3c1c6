// GlobalsManager: the one static holder of all state shared between screens (the
// catalogue, categories and missions, the player's counters and switches, the
// choices made on the way to a screen, the mode constants and the preference
// keys) and of the operations on it: stored progress, catalogue, language, word
// selection, missions, cloud glue and the family of sibling apps. It has no
// instances; everything lives for the whole process and runs on the main thread.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/PrefKey.h"
#include "core/Records.h"
#include "engine/AssetPackage.h"
#include "engine/Cloud.h"
#include "engine/Random.h"

using WordList = std::vector<std::shared_ptr<Word>>;
using WordPremiumList = std::vector<std::shared_ptr<WordPremium>>;
using CategoryList = std::vector<std::shared_ptr<Category>>;
using MissionList = std::vector<std::shared_ptr<Mission>>;
using AppGroupList = std::vector<std::shared_ptr<AppGroup>>;
using UserList = std::vector<std::shared_ptr<User>>;

// The generator of Shuffle. It is drawn from the engine generator when first used,
// so a run started with a fixed seed shuffles the same way every time.
class SharedRandom {
 public:
  // Uniform in [0, maxExclusive); 0 when the range is empty.
  int Next(int maxExclusive);
  // Forgets the generator; the next draw takes a new one from the engine generator.
  void Reset() { rng_.reset(); }

 private:
  std::optional<engine::Rng> rng_;
};

class GlobalsManager {
 public:
  GlobalsManager() = delete;

  // Build identity: this app's number within the family of sibling apps.
  static inline int selectedAppID = 11;
  // Cloud switch: true once the boot check found the cloud services usable.
  static inline bool useCloudServices = false;

  // Preference keys, each with its stored type and the value a missing key reads as.
  static inline const StringPref prefsWords{"words", ""};
  static inline const StringPref prefsCategories{"categories", ""};
  static inline const StringPref prefsMissions{"missions", ""};
  static inline const StringPref prefsPremiumWords{"premiumWords", ""};
  // The words won in the listening quiz, as a JSON array of word ids ("[1,2,3]"),
  // kept apart so that the stored word list keeps its format.
  static inline const StringPref prefsListenWords{"listenWords", ""};
  static inline const IntPref prefsPoints{"points", 0};
  static inline const IntPref prefsTotalCoins{"totalCoins", 0};
  static inline const IntPref prefsCountPrizes{"countPrizes", 4};
  static inline const StringPref prefsRateRemind{"rateRemind", "maybe"};
  static inline const IntPref prefsRateCounter{"rateCounter", 1};
  static inline const IntPref prefsWordSoundStatus{"wordSoundStatus", 1};
  static inline const IntPref prefsSystemSoundStatus{"systemSoundStatus", 1};
  static inline const IntPref prefsVibrationStatus{"vibrationStatus", 1};
  // Typed letters without their accent count in the spelling game: 1 on, 0 off.
  static inline const IntPref prefsAccentTolerantStatus{"accentTolerantStatus", 0};
  // The language of the translation lines: a language code, or "" for the system's.
  static inline const StringPref prefsTranslationLanguage{"translationLanguage", ""};
  static inline const StringPref prefsAppLanguage{"appLanguage", ""};
  static inline const StringPref prefsAppLanguageText{"appLanguageText", ""};
  static inline const StringPref prefsSoundFolder{"soundFolder", ""};
  static inline const StringPref prefsFieldLanguage{"fieldLanguage", ""};
  static inline const StringPref prefsAppVersion{"appVersion", ""};
  static inline const IntPref prefsCoinsInstagram{"coinsInstagram", 0};
  static inline const IntPref prefsCoinsYoutube{"coinsYoutube", 0};
  static inline const IntPref prefsCoinsTwitter{"coinsTwitter", 0};
  static inline const IntPref prefsCoinsFacebook{"coinsFacebook", 0};

  // The version marker of the stored data written by this release.
  static inline const std::string appVersion = "iap3";

  // Player switches: 1 on, 0 off.
  static inline int wordSoundStatus = 1;
  static inline int systemSoundStatus = 1;
  static inline int vibrationStatus = 1;

  // Language: the phone's own (two-letter code) and the one taught.
  static inline std::string phoneLanguage;
  static inline std::string appLanguage;
  static inline std::string appLanguageText;
  static inline std::string soundFolder;
  static inline std::string fieldLanguage;

  // Player counters.
  static inline int points = 0;
  static inline int totalCoins = 0;
  static inline int countPrizes = 4;
  static inline std::string rateRemind;
  static inline int rateCounter = 1;

  // Catalogue lists; a load from the store replaces the list with a new one.
  static inline WordList wordList;
  static inline CategoryList categoryList;
  static inline MissionList missionList;
  static inline WordPremiumList wordPremiumList;
  static inline AppGroupList appGroupList;

  // Session lists, holding the catalogue's own record objects.
  static inline WordList wordLearntList;
  static inline WordList wordFallList;
  static inline WordList wordQuizList;
  static inline WordPremiumList wordPremiumLearntList;

  // Choices on the way to a screen.
  static inline int selectedCategoryID = 0;
  static inline int selectedSection = 0;
  static inline int selectedGameType = 0;
  static inline int premiumGroup = 0;
  static inline std::shared_ptr<WordPremium> selectedPlayPremiumWord;
  // Asset packages of downloadable categories: the one in use and those present.
  static inline std::shared_ptr<engine::AssetPackage> currentAssetPackage;
  static inline std::vector<std::shared_ptr<engine::AssetPackage>> loadedAssetPackages;

  // Mode constants.
  static constexpr int setCountLearn = 5;
  static constexpr int setCountFall = 5;
  static constexpr int setCountQuiz = 5;
  static constexpr int setCountType = 5;
  static constexpr int fallPoint = 5;
  static constexpr int quizPoint = 7;
  static constexpr int typePoint = 10;
  static constexpr int premiumPoint = 2;
  static constexpr int useCoins = 10;
  static constexpr int achievementWordWizard = 100;

  // Session flags.
  static inline int practiceMorePremium = 0;
  static inline bool getReward = false;
  static inline bool resumeReady = false;

  // Resource roots.
  static inline std::string resourcePath = "words";
  static inline std::string resourcePremiumPath = "wordsPremium";

  // The maker's account pages that the prizes screen opens.
  static inline const std::string prizeAddressYoutube = "https://www.youtube.com/@motmot.games";
  static inline const std::string prizeAddressInstagram = "https://www.instagram.com/motmot.games";
  static inline const std::string prizeAddressFacebook = "https://www.facebook.com/motmot.games";
  static inline const std::string prizeAddressTwitter = "https://twitter.com/motmot_games";

  // Family catalogue, indexed by app number.
  static const std::vector<std::string> appText;
  static const std::vector<std::string> appAndroidIds;
  static const std::vector<std::string> appTitles;

  // The generator of Shuffle.
  static inline SharedRandom _random;

  // Wraps a record list in an object whose one member "Items" holds the array.
  class JsonHelper {
   public:
    JsonHelper() = delete;
    // Compact text, or indented when prettyPrint is true.
    template <class T>
    static std::string ToJson(const std::vector<std::shared_ptr<T>>& array, bool prettyPrint = false);
    // The "Items" array of the text. Throws std::invalid_argument when the text is
    // not JSON or has no "Items" array of objects.
    template <class T>
    static std::vector<std::shared_ptr<T>> FromJson(const std::string& json);
    // Throws std::invalid_argument naming the first limit of a stored list (size,
    // items, nesting) that the text goes beyond; FromJson checks these first.
    static void CheckLimits(std::string_view json);
  };

  // Stored progress. Each returns the text it stored or read. A stored text that
  // cannot be read is kept under its key + ".unreadable" and the built-in list is used.
  static std::string LoadWordValuesJSON();
  static std::string LoadCategoryValuesJSON();
  static std::string LoadMissionValuesJSON();
  static std::string LoadPremiumWordValuesJSON();
  static std::string SaveWordValuesJSON();
  static std::string SaveCategoryValuesJSON();
  static std::string SaveMissionValuesJSON();
  static std::string SavePremiumWordValuesJSON();
  static void ResetLearnWords();
  static void ResetFallWords();
  static void ResetQuizWords();
  static void ResetTypeWords();
  // Wipes data stored under a foreign version marker and marks the store as ours;
  // a store not yet marked starts with 20 coins.
  static void ApplyVersionMarker();

  // Catalogue.
  static std::string InitCategory();
  static std::string InitVocabulary();

  // Language.
  static void GetAppLanguage();
  // The start-up choice: the stored language, or the one of this app's number.
  static void ChooseAppLanguage();
  static std::string GetWordName(const Word& word);
  // The line shown under a French name whose article does not show its gender:
  // "une abeille" under "l'abeille", "un ours" under "l'ours", "féminin pluriel"
  // under "les dents". Empty for any other name, any other taught language and
  // words of no known gender.
  static std::string GetWordGenderLine(const Word& word);
  static std::string GetPremiumWordName(const WordPremium& word);
  // The same line for a picture-scene object.
  static std::string GetPremiumWordGenderLine(const WordPremium& word);

  // Counters.
  static int GetWordsCount();
  static int GetCategoryWordsCount(int categoryID);
  static int GetLearntWordsCount(int categoryID);
  static int GetGameWordsCount(int GameType, int categoryID, int countType);
  static int GetQuizWordsCount();
  static int GetTypeWordsCount();
  static int GetPremiumWordsCount(int categoryID);
  static int GetPremiumLearnWordsCount(int categoryID);

  // Selections; lists hold the catalogue's own records. The two single picks
  // return nullptr when the category has no candidate.
  static WordList GetLearnWords(int categoryID);
  static WordList GetFallWords(int categoryID);
  static WordList GetQuizWords(int categoryID);
  // The listening quiz's set: as GetQuizWords, by the listening status.
  static WordList GetListenWords(int categoryID);
  static std::shared_ptr<Word> GetTypeWord(int categoryID);
  static WordList GetMyWords();
  static WordList GetFavorites();
  static WordPremiumList GetLearnPremiumWords(int categoryID);
  static WordPremiumList GetPremiumPlayWords(int categoryID, const WordPremiumList& successList);
  static CategoryList GetCategoriesByStatus(int categoryStatus);
  static int GetCategoryStatus(int categoryID);
  static int GetFirstWordFromCategory(int categoryID);

  // The distinct characters (UTF-16 code units) of wordName in order of first occurrence.
  static std::string GetUniqueLetters(const std::string& wordName);

  // Fisher–Yates shuffle in place with the shared generator.
  template <class Array>
  static void Shuffle(Array& array) {
    for (std::size_t n = std::size(array); n >= 2; --n) {
      const std::size_t k = static_cast<std::size_t>(_random.Next(static_cast<int>(n)));
      std::swap(array[k], array[n - 1]);
    }
  }

  // Missions. Ids without a mission are ignored.
  static std::string InitMissions();
  static void ProcessMissionValue(int missionID, int value);
  static void ProcessMissionIncrement(int missionID, int increment);
  static bool IsShowMissionComplete(int missionID);
  static void ClickMissionComplete(int missionID);
  static int GetMissionCompletedCount();

  // Cloud services.
  static void StartPushMessaging();
  static void SubscribeTopic(const std::string& topic);
  static void UnsubscribeTopic(const std::string& topic);
  static void OnTokenReceived(const std::string& token);
  static void OnMessageReceived(const engine::MessageData& data);

  // Family of sibling apps.
  static void InitAppGroups();
  // The first group of that app, or nullptr when the app has none.
  static std::shared_ptr<AppGroup> GetSelectedAppGroup(int appID);
  // Opens this app's page in the store application.
  static void OpenRateUrl();
  // True for an app id of the catalogue; logs one line for any other.
  static bool IsFamilyApp(int appID);
  // Opens a sibling's store page in the browser (ignored for an id outside the catalogue).
  static void OpenStorePage(int appID);

  // Restores every field to its initial value (tests).
  static void ResetForTests();
};
