// The built-in catalogue (parsed from the embedded tables) and the initialisers
// that put the category, the words and the picture-scene objects into the shared
// lists, unless progress is stored.
#include "core/Catalogue.h"

#include <cctype>
#include <charconv>
#include <map>
#include <string_view>
#include <utility>

#include "core/BuiltIn.h"
#include "core/CatalogueData.h"
#include "core/GlobalsManager.h"
#include "core/Packages.h"
#include "core/UsageAnalytics.h"
#include "engine/Log.h"

namespace {

constexpr int kBuiltInCategoryID = 1;
constexpr int kBuiltInWordType = 1;

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The data lines of a table, each split into cells; the header line is returned apart.
struct Table {
  std::vector<std::string_view> header;
  std::vector<std::vector<std::string_view>> rows;
};

Table ReadTable(std::string_view tsv) {
  Table table;
  for (std::string_view line : Split(tsv, '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (table.header.empty())
      table.header = Split(line, '\t');
    else
      table.rows.push_back(Split(line, '\t'));
  }
  return table;
}

template <class Number>
bool ParseNumber(std::string_view text, Number& number) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseId(std::string_view text, int& id) { return ParseNumber(text, id); }

std::string Cell(const std::vector<std::string_view>& row, std::size_t column) {
  return column < row.size() ? std::string(row[column]) : std::string();
}

// The name of the Word field for a language code: "fr" is held in wordNameFr.
std::string NameFieldOf(std::string_view languageCode) {
  std::string field = "wordName" + std::string(languageCode);
  if (field.size() > 8) field[8] = static_cast<char>(std::toupper(static_cast<unsigned char>(field[8])));
  return field;
}

std::vector<Word> ParseWords() {
  const Table table = ReadTable(catalogue_data::kCatalogueTsv);
  std::vector<Word> words;
  for (const auto& row : table.rows) {
    Word word;
    if (!ParseId(row[0], word.wordID)) {
      engine::Log("Catalogue: row without a numeric id skipped: " + std::string(row[0]));
      continue;
    }
    word.wordType = kBuiltInWordType;
    word.categoryID = kBuiltInCategoryID;
    for (std::size_t column = 1; column < table.header.size(); ++column)
      if (auto* name = WordNameField(word, NameFieldOf(table.header[column]))) *name = Cell(row, column);
    words.push_back(std::move(word));
  }
  return words;
}

// id → gender of the French name, from the "fr_gender" column of the word table
// and of the picture-scene table (their ids do not meet).
std::map<int, std::string> ParseFrenchGenders() {
  std::map<int, std::string> genders;
  for (const char* tsv : {catalogue_data::kCatalogueTsv, catalogue_data::kPictureScenesTsv}) {
    const Table table = ReadTable(tsv);
    std::size_t column = 0;
    while (column < table.header.size() && table.header[column] != "fr_gender") ++column;
    for (const auto& row : table.rows) {
      int id = 0;
      if (ParseId(row[0], id) && column < row.size()) genders[id] = std::string(row[column]);
    }
  }
  return genders;
}

// The object table: id, scene, background, the marker's centre (x, y) and size
// (width, height) in canvas units, the drawing it shows, then the twelve names.
std::vector<WordPremium> ParsePictureScenes() {
  const Table table = ReadTable(catalogue_data::kPictureScenesTsv);
  std::vector<WordPremium> objects;
  for (const auto& row : table.rows) {
    WordPremium object;
    float x = 0, y = 0, width = 0, height = 0;
    const bool numbers = row.size() >= 7 && ParseId(row[0], object.wordID) && ParseId(row[1], object.categoryID) &&
                         ParseId(row[2], object.imgBackground) && ParseNumber(row[3], x) && ParseNumber(row[4], y) &&
                         ParseNumber(row[5], width) && ParseNumber(row[6], height);
    if (!numbers) {
      engine::Log("Catalogue: picture-scene row without its numbers skipped: " + std::string(row[0]));
      continue;
    }
    object.groupID = 1;
    object.position = {x, y};
    object.scale = {width / Catalogue::kPictureSceneMarkerSize, height / Catalogue::kPictureSceneMarkerSize, 1};
    for (std::size_t column = 7; column < table.header.size(); ++column)
      if (auto* name = WordNameField(object, NameFieldOf(table.header[column]))) *name = Cell(row, column);
    objects.push_back(std::move(object));
  }
  return objects;
}

// (id, language code) → text said.
using PronunciationTable = std::map<std::pair<int, std::string>, std::string>;

PronunciationTable ParsePronunciations() {
  const Table table = ReadTable(catalogue_data::kPronunciationTsv);
  PronunciationTable texts;
  for (const auto& row : table.rows) {
    int id = 0;
    if (row.size() < 3 || !ParseId(row[0], id)) continue;
    texts[{id, std::string(row[1])}] = std::string(row[2]);
  }
  return texts;
}

const PronunciationTable& Pronunciations() {
  static const PronunciationTable texts = ParsePronunciations();
  return texts;
}

// The taught languages whose empty names drop a word from a freshly built list.
const std::string* FilterName(const Word& word, const std::string& appLanguage) {
  for (const char* code : {"en", "de", "sp", "fr", "ru", "tr"})
    if (appLanguage == code) return Catalogue::NameIn(word, appLanguage);
  return nullptr;
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\n\v\f\r") == std::string::npos; }

void SendFirstBuildProperties() {
  for (const char* property : {"learnCount", "fallCount", "quizCount", "typeCount", "missionCount"})
    UsageAnalytics::SetProgressProperty(property, "0");
}

}  // namespace

namespace Catalogue {

const std::vector<Word>& Words() {
  static const std::vector<Word> words = ParseWords();
  return words;
}

const std::string* NameIn(const Word& word, const std::string& languageCode) {
  return WordNameField(word, NameFieldOf(languageCode));
}

const std::vector<WordPremium>& PictureSceneObjects() {
  static const std::vector<WordPremium> objects = ParsePictureScenes();
  return objects;
}

std::string PronunciationOf(int id, const std::string& languageCode) {
  auto text = Pronunciations().find({id, languageCode});
  if (text != Pronunciations().end()) return text->second;
  for (const Word& word : Words()) {
    if (word.wordID != id) continue;
    const std::string* name = NameIn(word, languageCode);
    return name ? *name : std::string();
  }
  return std::string();
}

std::string FrenchGenderOf(int id) {
  static const std::map<int, std::string> genders = ParseFrenchGenders();
  auto gender = genders.find(id);
  return gender != genders.end() ? gender->second : std::string();
}

}  // namespace Catalogue

CategoryList BuiltInCategories() {
  return {std::make_shared<Category>(1, kBuiltInCategoryID, "Animals", 1, 1)};
}

WordList BuiltInVocabulary() {
  WordList words;
  for (const Word& word : Catalogue::Words()) {
    const std::string* name = FilterName(word, GlobalsManager::appLanguage);
    if (name && IsBlank(*name)) continue;
    words.push_back(std::make_shared<Word>(word));
  }
  return words;
}

WordPremiumList BuiltInPictureScenes(const WordPremiumList& stored) {
  std::map<int, std::shared_ptr<WordPremium>> progress;
  for (const auto& object : stored) progress.emplace(object->wordID, object);
  WordPremiumList objects;
  for (const WordPremium& builtIn : Catalogue::PictureSceneObjects()) {
    auto object = std::make_shared<WordPremium>(builtIn);
    if (auto found = progress.find(object->wordID); found != progress.end()) {
      object->learnStatus = found->second->learnStatus;
      object->favoriteStatus = found->second->favoriteStatus;
      object->playStatus = found->second->playStatus;
      progress.erase(found);
    }
    objects.push_back(std::move(object));
  }
  for (const auto& object : stored)
    if (progress.count(object->wordID)) objects.push_back(object);
  return objects;
}

// The downloadable categories of the package source and of the installed
// packages join the list (and are stored with it) once it is built or loaded.
std::string GlobalsManager::InitCategory() {
  categoryList.clear();
  std::string result = "ok";
  if (!prefsCategories.Read().empty())
    result = LoadCategoryValuesJSON();
  else
    categoryList = BuiltInCategories();
  if (packages::JoinCategories(categoryList)) SaveCategoryValuesJSON();
  return result;
}

// The word list is built or loaded once per process and then kept in memory; the
// words of installed packages that it lacks join it. The picture-scene objects are
// built once, from the built-in table with the stored progress laid over them:
// progress survives a restart, and the names and places of a later release reach
// players who already have progress.
std::string GlobalsManager::InitVocabulary() {
  if (wordPremiumList.empty()) {
    LoadPremiumWordValuesJSON();
    wordPremiumList = BuiltInPictureScenes(wordPremiumList);
  }
  if (prefsWords.Read().empty()) {
    SendFirstBuildProperties();
    wordList = BuiltInVocabulary();
    packages::JoinWords(wordList);
    return "words init";
  }
  if (wordList.empty()) LoadWordValuesJSON();
  packages::JoinWords(wordList);
  return "";
}
