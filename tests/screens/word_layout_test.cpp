// Every word of every category (the built-in animals and picture scenes, and the
// downloadable categories as their tables in assets/packages name them), written
// as each screen writes it, fitted to each box that shows a word and drawn with
// the game's own text renderer: a word wider than its box, or wrapped onto lines
// taller than its box (by more than half a line), fails with the box, the word and
// the sizes.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ScreenTest.h"
#include "core/BuiltIn.h"
#include "core/Records.h"
#include "core/WordLanguages.h"
#include "engine/SceneLoader.h"
#include "platform/sdl/TextRenderer.h"

namespace {

// A word's names by language code ("fr", "jp", ...).
using Names = std::map<std::string, std::string>;

template <class Record>
Names NamesOf(const Record& word) {
  Names names;
  for (const TranslationLanguage& language : TranslationLanguages())
    names[language.code] = *WordNameField(word, language.field);
  return names;
}

// The words of one table of a downloadable category: a header row of column names,
// then one word a row, tab-separated.
std::vector<Names> PackageWords(const std::filesystem::path& table) {
  std::ifstream in(table);
  std::vector<std::string> columns;
  std::vector<Names> words;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    if (columns.empty()) {
      columns = cells;
      continue;
    }
    Names names;
    for (std::size_t i = 0; i < cells.size() && i < columns.size(); ++i) names[columns[i]] = cells[i];
    words.push_back(names);
  }
  return words;
}

std::vector<Names> EveryWord() {
  std::vector<Names> words;
  for (const auto& word : BuiltInVocabulary()) words.push_back(NamesOf(*word));
  for (const auto& word : BuiltInPictureScenes({})) words.push_back(NamesOf(*word));
  for (const auto& entry : std::filesystem::directory_iterator(MOTMOT_SOURCE_DIR "/assets/packages")) {
    const std::string file = entry.path().filename();
    if (file.starts_with("category") && file.ends_with(".tsv"))
      for (Names& names : PackageWords(entry.path())) words.push_back(std::move(names));
  }
  return words;
}

// A box that shows a word: the scene, the label (in the scene's tree, or in one of
// its templates as "template/label"), the language of the name it shows, what the
// screen writes after the name and where a template's copy is placed (when its
// size follows its parent's).
struct WordBox {
  const char* scene;
  std::string label;
  std::string language = "fr";
  const char* after = "";
  const char* parent = "";
};

std::vector<WordBox> WordBoxes() {
  std::vector<WordBox> boxes = {
      {"learn", "txtWord"},
      {"gameQuiz", "txtWord", "fr", " ?"},  // after a continue: "la chauve-souris ?"
      {"gameListen", "txtWord"},
      {"gameFall", "txtWord", "fr", " ?"},
      {"gameType", "txtWord"},
      {"review", "txtWord", "fr", "?"},
      {"review", "txtChoice1"},
      {"learnPremium", "txtWord"},
      {"playPremium", "txtWord", "fr", "?"},
      {"learnPremiumResult", "wordRowPrefab/txtWord"},
      {"result", "wordRowPrefab/txtWord"},
      {"gameQuizResult", "wordRowPrefab/txtWord"},
      {"gameFallResult", "wordRowPrefab/txtWord"},
      {"gameListenResult", "wordRowPrefab/txtWord"},
      {"statistics", "wrongRowPrefab/txtRowWord", "fr", "", "groupRows"},
      {"myWords", "wordRowPrefab/txtWord"},
      {"learnPremium", "txtDetail"},
  };
  // The detail card's line of each language shows the word's name in it.
  for (const TranslationLanguage& language : TranslationLanguages())
    boxes.push_back({"learnPremium", std::string("txtWord") + language.suffix, language.code});
  return boxes;
}

class WordLayoutTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    engine::SetTextMeasure(platform_sdl::MeasureLabelsWith(text_));
  }
  void TearDown() override {
    engine::SetTextMeasure(nullptr);
    ScreenTest::TearDown();
  }

  // The label of a box, in `scene`'s tree or in a copy of one of its templates.
  static engine::GameObject* LabelOf(engine::Scene& scene, const WordBox& box) {
    const std::size_t slash = box.label.find('/');
    if (slash == std::string::npos) return scene.Find(box.label);
    engine::GameObject* row = scene.FindTemplate(box.label.substr(0, slash));
    if (!row) return nullptr;
    if (*box.parent) row = engine::Instantiate(*row, scene.Find(box.parent));
    return row->FindPart(box.label.substr(slash + 1));
  }

  // What is wrong with `text` fitted to `label`, or "" when it fits.
  std::string Overflow(engine::GameObject& label, const std::string& text) {
    auto* t = label.GetComponent<engine::Text>();
    t->text = text;
    engine::FitLabel(label);
    const engine::Rect box = label.LayoutRect();
    const int pixels = static_cast<int>(std::lround(t->fontSize * std::fabs(label.WorldScale().y)));
    const int wrapWidth = t->wrap ? std::max(1, static_cast<int>(std::lround(box.w))) : 0;
    platform_sdl::SurfacePtr drawn = text_.Render(text, {pixels, t->bold, wrapWidth, t->halign});
    platform_sdl::SurfacePtr line = text_.Render(text, {pixels, t->bold, 0, t->halign});
    if (!drawn || !line) return "\"" + text + "\" draws nothing";
    const bool wrapped = drawn->h > line->h;
    if (drawn->w <= box.w * 1.01f + 2 && (!wrapped || drawn->h <= box.h + pixels / 2.f)) return "";
    return "\"" + text + "\" is " + std::to_string(drawn->w) + " x " + std::to_string(drawn->h) + " at " +
           std::to_string(pixels) + " px in a box of " + std::to_string(std::lround(box.w)) + " x " +
           std::to_string(std::lround(box.h));
  }

  platform_sdl::TextRenderer text_;
};

TEST_F(WordLayoutTest, EveryWordFitsEveryBoxThatShowsIt) {
  const std::vector<Names> words = EveryWord();
  ASSERT_GT(words.size(), 300u) << "expected the built-in words, the picture scenes and ten downloadable categories";
  for (const WordBox& box : WordBoxes()) {
    engine::SceneLoadResult loaded = engine::LoadSceneFile(MOTMOT_SOURCE_DIR "/scenes/" + std::string(box.scene) + ".json");
    ASSERT_TRUE(loaded.scene) << loaded.error;
    engine::GameObject* label = LabelOf(*loaded.scene, box);
    ASSERT_TRUE(label && label->GetComponent<engine::Text>()) << box.scene << " has no label " << box.label;
    int faults = 0;
    for (const Names& names : words) {
      const auto name = names.find(box.language);
      if (name == names.end() || name->second.find_first_not_of(' ') == std::string::npos) continue;
      const std::string fault = Overflow(*label, name->second + box.after);
      if (!fault.empty() && ++faults <= 5) ADD_FAILURE() << box.scene << " " << box.label << ": " << fault;
    }
    EXPECT_EQ(faults, 0) << box.scene << " " << box.label << ": words that do not fit";
  }
}

}  // namespace
