// Text in the twelve languages of the game: the right face per script, no missing
// glyphs, real ink on screen, Arabic and Devanagari shaped; script runs, their
// visual order and line breaking.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <SDL_ttf.h>

#include "SdlTestScenes.h"
#include "engine/Log.h"
#include "platform/sdl/OffscreenDisplay.h"
#include "platform/sdl/Script.h"
#include "platform/sdl/TextRenderer.h"

using platform_sdl::FontFace;
using platform_sdl::Script;

namespace {

// One row of the expected results. Face and script are stated separately because they don't map
// one to one: Russian is Cyrillic script but is drawn with the Latin face, and Han text takes the
// Chinese face. The language code only names the scene object and the failure trace.
struct Label {
  const char* language;
  const char* text;
  FontFace face;
  Script script;
};

// "bee" in every language of the game.
const Label kBee[] = {
    {"en", "bee", FontFace::Latin, Script::Latin},
    {"fr", "l'abeille", FontFace::Latin, Script::Latin},
    {"de", "die Biene", FontFace::Latin, Script::Latin},
    {"tr", "arı", FontFace::Latin, Script::Latin},
    {"ru", "пчела", FontFace::Latin, Script::Cyrillic},
    {"it", "l'ape", FontFace::Latin, Script::Latin},
    {"sp", "la abeja", FontFace::Latin, Script::Latin},
    {"po", "pszczoła", FontFace::Latin, Script::Latin},
    {"jp", "蜂", FontFace::Chinese, Script::Han},
    {"ch", "蜜蜂", FontFace::Chinese, Script::Han},
    {"hi", "मधुमक्खी", FontFace::Devanagari, Script::Devanagari},
    {"ar", "نحلة", FontFace::Arabic, Script::Arabic},
};

// GoogleTest builds a new fixture for each test, so every test starts with its own renderer on the
// default fonts, and faces used in one test don't carry over to the next.
class TextTest : public ::testing::Test {
 protected:
  platform_sdl::TextRenderer text_{platform_sdl::FontSet::Defaults()};

  // Measures text by rendering it: a wrap width of 0 keeps it on one line, so the surface's width
  // is the width of the whole text. A null surface, which empty text gives, counts as 0.
  int Width(const std::string& utf8, int size = 64) {
    auto surface = text_.Render(utf8, {size, false, 0, engine::HAlign::Left});
    return surface ? surface->w : 0;
  }
};

TEST_F(TextTest, EveryLabelUsesOneFaceThatHasAllItsGlyphs) {
  for (const Label& label : kBee) {
    SCOPED_TRACE(label.language);
    std::u32string text = platform_sdl::DecodeUtf8(label.text);
    // None of the labels contains kana, so the flag is false throughout and 蜂 has to come out in
    // the Chinese face, even in the "jp" row.
    auto runs = text_.Itemize(text, platform_sdl::HasKana(text), false, 48);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].face, label.face);
    EXPECT_EQ(runs[0].script, label.script);
    // Regular and bold are separate fonts, so a glyph present in one may be missing from the
    // other. The spaces and apostrophes of the labels are looked up too.
    for (bool bold : {false, true}) {
      TTF_Font* font = text_.Font(runs[0].face, bold, 48);
      ASSERT_NE(font, nullptr);
      for (char32_t c : text) EXPECT_TRUE(TTF_GlyphIsProvided32(font, c)) << "U+" << std::hex << int(c);
    }
  }
}

// The fitting of labels measures with Measure, the drawing renders: both agree on every block.
TEST_F(TextTest, MeasureGivesTheSizeRenderDraws) {
  struct Case {
    const char* text;
    platform_sdl::TextStyle style;
  } cases[] = {
      {"Falling words", {60, true, 0, engine::HAlign::Left}},
      {"Tap a picture to hear\nits word again.", {48, false, 400, engine::HAlign::Center}},
      {"The listening quiz plays every word aloud, so it needs the pronunciation", {42, false, 500}},
      {"हर शब्द बोलकर सुनो", {42, false, 0}},
      {"هل يعجبك Motmot؟", {52, true, 0, engine::HAlign::Right, true}},
      {"落ちてくる単語をすべて覚えよう", {48, false, 200}},
      {"a\n\nb  ", {40, false, 0}},
      {"   ", {40, false, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    platform_sdl::SurfacePtr drawn = text_.Render(c.text, c.style);
    const SDL_Point measured = text_.Measure(c.text, c.style);
    EXPECT_EQ(measured.x, drawn ? drawn->w : 0);
    EXPECT_EQ(measured.y, drawn ? drawn->h : 0);
  }
}

TEST_F(TextTest, KanaMakesHanJapanese) {
  std::u32string text = U"ミツバチ 蜂";
  auto runs = text_.Itemize(text, platform_sdl::HasKana(text), false, 48);
  // The same 蜂 takes the Chinese face when it stands alone in kBee; here the kana elsewhere in the
  // text switches it. The number of runs is left open, only their face matters.
  for (const auto& run : runs) EXPECT_EQ(run.face, FontFace::Japanese);
}

// Every label drawn on a scene to a PNG (kept for a look), with ink in each label's box.
TEST_F(TextTest, TwelveLanguagesRenderWithInk) {
  engine::Scene scene("labels");
  sdl_test::AddImage(sdl_test::Place(scene.root(), "paper", {0, 0, 2560, 1440}), {0.98f, 0.96f, 0.9f, 1});
  std::vector<engine::Rect> boxes;
  for (int i = 0; i < 12; ++i) {
    // A grid of three columns and four rows, filled from the top left, with y pointing up. Label 4
    // is in column 1, row 1: x = 80 + 820 = 900, y = 1440 - 60 - 2 * 330 = 720. The last column
    // ends at 2480 and the bottom row starts at 60, so every box stays on the 2560 x 1440 canvas.
    engine::Rect box{80.f + (i % 3) * 820, 1440.f - 60 - (i / 3 + 1) * 330, 760, 280};
    boxes.push_back(box);
    auto* o = sdl_test::Place(scene.root(), kBee[i].language, box);
    sdl_test::AddImage(o, {0.85f, 0.9f, 1, 1});
    auto* t = o->AddComponent<engine::Text>();
    t->text = kBee[i].text;
    t->fontSize = 120;
    t->color = {0.1f, 0.15f, 0.3f, 1};
  }
  platform_sdl::OffscreenDisplay display;
  std::string file = (sdl_test::OutputDir() / "bee-labels.png").string();
  ASSERT_EQ(display.Screenshot(scene, file, 1280, 720), "");
  SDL_Surface* picture = IMG_Load(file.c_str());
  ASSERT_NE(picture, nullptr);
  auto viewport = platform_sdl::Viewport::Fit(1280, 720);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(kBee[i].language);
    auto px = viewport.ToPixels(boxes[i]);
    int ink = 0;
    // The scan keeps two pixels inside the box. Ink is told by its red channel: the text colour's
    // 0.1 is about 26 and the box's 0.85 about 217, so a value below 100 can only come from a
    // glyph or the darker part of its smoothed edge.
    for (int y = int(px.y) + 2; y < int(px.y + px.h) - 2; ++y)
      for (int x = int(px.x) + 2; x < int(px.x + px.w) - 2; ++x)
        if (sdl_test::PixelAt(picture, x, y).r < 100) ++ink;
    EXPECT_GT(ink, 150);
  }
  SDL_FreeSurface(picture);
}

// Shaping: joined Arabic letters and Devanagari conjuncts are narrower than the
// same letters each shaped on its own.
TEST_F(TextTest, ArabicJoinsAndDevanagariFormsConjuncts) {
  int joined = Width("نحلة");
  int apart = Width("ن") + Width("ح") + Width("ل") + Width("ة");
  // Asking for a tenth less, not just less, keeps the rounding of each separately measured width
  // to whole pixels from deciding the result.
  EXPECT_LT(joined, apart * 0.9);
  int conjunct = Width("क्ख");
  int letters = Width("क") + Width("्") + Width("ख");
  EXPECT_LT(conjunct, letters * 0.9);
}

TEST_F(TextTest, WrapsAtWordsAndBetweenHanCharacters) {
  // The widest word of "die Biene" at the tested size. Four pixels more hold either word but not
  // both, which forces exactly one break.
  int biene = Width("Biene", 48);
  struct Case {
    const char* text;
    int wrapWidth;
    int lines;
  } cases[] = {
      {"die Biene", 0, 1},
      {"die Biene", 2000, 1},
      {"die Biene", biene + 4, 2},
      {"die\nBiene", 2000, 2},
      {"die\n\nBiene", 2000, 3},
      {"蜜蜂蜜蜂", Width("蜜蜂", 48) + 4, 2},
      {"Schmetterling", 40, 1},  // a word longer than the width stays whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string whole = c.text;
    std::erase(whole, '\n');
    // The height of a single line is measured on the same characters without their newlines, so it
    // comes from the same faces. The expected height is a whole multiple of it: "die\n\nBiene"
    // must be three lines high, the empty one included.
    int oneLine = text_.Render(whole, {48, false, 0, engine::HAlign::Left})->h;
    auto surface = text_.Render(c.text, {48, false, c.wrapWidth, engine::HAlign::Left});
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->h, c.lines * oneLine);
    // Single-line rows are left out because their wrap width is no upper bound: 0 means no
    // wrapping, and "Schmetterling" overflows its 40 pixels. With several lines, the block may be
    // wider neither than the limit nor than the text on one line.
    if (c.lines > 1) {
      EXPECT_LE(surface->w, std::min(c.wrapWidth, Width(whole, 48)));
    }
  }
  EXPECT_EQ(text_.Render("", {48, false, 0, engine::HAlign::Left}), nullptr);
}

// Copies the pixels row by row, since a row's pitch may be larger than its width in bytes and the
// padding must not enter a comparison. The surface must have 32-bit pixels.
std::vector<Uint32> PixelsOf(const SDL_Surface* s) {
  std::vector<Uint32> out;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    out.insert(out.end(), row, row + s->w);
  }
  return out;
}

// One face serves every size: a label drawn after the face was used at other sizes
// has the pixels of the same label from a fresh renderer.
TEST_F(TextTest, AFaceUsedAtOtherSizesDrawsTheSamePixels) {
  const std::vector<std::pair<const char*, platform_sdl::TextStyle>> labels = {
      {"Falling words", {30, true, 0, engine::HAlign::Left}},
      {"L'abeille fait du miel dans la ruche", {22, false, 180, engine::HAlign::Center}},
      {"نحلة bee", {26, false, 0, engine::HAlign::Right}},
  };
  for (const auto& [text, style] : labels) {
    SCOPED_TRACE(text);
    // Created anew for each label, so its faces have only been used at this one size, while text_
    // also carries the sizes of the labels before.
    platform_sdl::TextRenderer fresh{platform_sdl::FontSet::Defaults()};
    auto expected = fresh.Render(text, style);
    ASSERT_NE(expected, nullptr);
    // Sizes below and above the label's own, and one just a pixel larger, the easiest to mistake
    // for it. The last render before the comparison is therefore at a wrong size.
    for (int size : {12, 64, style.pixelSize + 1}) text_.Render(text, {size, style.bold, 0, style.halign});
    auto again = text_.Render(text, style);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->w, expected->w);
    EXPECT_EQ(again->h, expected->h);
    EXPECT_EQ(PixelsOf(again.get()), PixelsOf(expected.get()));
  }
}

// Glyphs are white with their coverage as alpha, whether a label is one run or several
// laid into a block over lines.
TEST_F(TextTest, InkIsWhiteWithTheGlyphCoverage) {
  for (const char* text : {"bee", "bee نحلة मधु", "die Biene\nSchmetterling"}) {
    SCOPED_TRACE(text);
    auto surface = text_.Render(text, {40, false, 200, engine::HAlign::Center});
    ASSERT_NE(surface, nullptr);
    int inked = 0;
    for (Uint32 p : PixelsOf(surface.get())) {
      // The alpha is in the top byte. Fully transparent pixels are skipped, as their colour
      // doesn't show.
      if (p >> 24 == 0) continue;
      ++inked;
      ASSERT_EQ(p & 0xFFFFFF, 0xFFFFFFu) << std::hex << p;
    }
    EXPECT_GT(inked, 100);
  }
}

// Levels written one digit a code point: even left to right, odd right to left.
std::string LevelDigits(const std::vector<int>& levels) {
  std::string out;
  for (int level : levels) out += static_cast<char>('0' + level);
  return out;
}

TEST(ScriptRuns, NeutralsAndNumbersTakeTheDirectionOfTheTextAroundThem) {
  struct Case {
    std::u32string text;
    bool rightToLeft;   // on an Arabic screen (the direction of a paragraph with no strong letter)
    std::string levels;
  } cases[] = {
      {U"Enjoying Motmot?", false, "0000000000000000"},
      // The question mark after a Latin name at the end of an Arabic sentence belongs to the sentence.
      {U"هل يعجبك Motmot؟", true, "1111111112222221"},
      {U"هل يعجبك Motmot?", true, "1111111112222221"},
      // Spaces between two Latin words stay with them; the space before Arabic goes the paragraph's way.
      {U"نحلة bee मधु", false, "111112222222"},
      {U"bee نحلة", false, "00001111"},
      {U"bee (نحلة)", false, "0000011110"},
      {U"(نحلة)", true, "111111"},
      // A French word on an Arabic screen keeps its direction and its question mark on the right.
      {U"l'abeille?", true, "0000000000"},
      {U"Motmot 2.0!", true, "00000000000"},
      // Numbers and their separators are read left to right inside right-to-left text.
      {U"0 / 100", true, "2111222"},
      {U"+35 نقطة", true, "12211111"},
      {U"١٢ كلمة", false, "2211111"},
      {U"5%", false, "00"},
      {U"السعر 5%", true, "11111121"},
      {U"Completed : 3 / 13", false, "000000000000000000"},
      // Marks follow their letter; trailing spaces go back to the paragraph's level.
      {U"نحلة e\u0301  ", true, "111112211"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform_sdl::EncodeUtf8(c.text));
    int paragraph = platform_sdl::ParagraphLevel(c.text, c.rightToLeft);
    EXPECT_EQ(LevelDigits(platform_sdl::ResolveLevels(c.text, paragraph)), c.levels);
  }
}

TEST(ScriptRuns, RunsSplitByScriptAndLevelAndReadInVisualOrder) {
  struct Case {
    std::u32string text;
    bool rightToLeft;
    std::vector<Script> runs;          // logical order
    std::vector<std::size_t> visual;   // run indices left to right
  } cases[] = {
      {U"la abeja", false, {Script::Latin}, {0}},
      {U"пчела bee", false, {Script::Cyrillic, Script::Latin}, {0, 1}},
      {U"bee نحلة", false, {Script::Latin, Script::Arabic}, {0, 1}},
      // An Arabic paragraph puts a Latin word that follows it on its left.
      {U"نحلة bee", false, {Script::Arabic, Script::Latin}, {1, 0}},
      {U"نحلة bee मधु", false, {Script::Arabic, Script::Latin, Script::Devanagari}, {1, 2, 0}},
      // The final question mark is a run of its own, drawn at the far left, in the Arabic face.
      {U"هل يعجبك Motmot?", true, {Script::Arabic, Script::Latin, Script::Arabic}, {2, 1, 0}},
      {U"0 / 100", true, {Script::Latin, Script::Arabic, Script::Latin}, {2, 1, 0}},
      {U"(蜜蜂)", false, {Script::Han}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform_sdl::EncodeUtf8(c.text));
    auto levels = platform_sdl::ResolveLevels(c.text, platform_sdl::ParagraphLevel(c.text, c.rightToLeft));
    auto scripts = platform_sdl::ResolveScripts(c.text, levels);
    std::vector<FontFace> faces;
    for (Script s : scripts) faces.push_back(platform_sdl::FaceFor(s, false));
    auto runs = platform_sdl::SplitRuns(scripts, faces, levels);
    std::vector<Script> got;
    for (const auto& r : runs) got.push_back(r.script);
    EXPECT_EQ(got, c.runs);
    EXPECT_EQ(platform_sdl::VisualOrder(runs), c.visual);
  }
}

TEST(ScriptRuns, Utf8RoundTripsAndReplacesBrokenBytes) {
  std::string text = "l'abeille пчела 蜜蜂 नहीं نحلة 🐝";
  EXPECT_EQ(platform_sdl::EncodeUtf8(platform_sdl::DecodeUtf8(text)), text);
  // 0xC3 opens a two-byte sequence that the end of the text cuts short; it becomes a single
  // replacement character.
  EXPECT_EQ(platform_sdl::DecodeUtf8("a\xC3"), U"a\uFFFD");
  // The literal is split because a hex escape takes every hex digit that follows, and "b" is one.
  EXPECT_EQ(platform_sdl::DecodeUtf8("\xFF" "b"), U"\uFFFDb");
}

TEST(ScriptRuns, LinesBreakAfterSpacesAndAroundHanButNotBeforeClosingMarks) {
  std::u32string text = U"ab cd 蜜蜂。";
  std::vector<std::size_t> breaks;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (platform_sdl::IsBreakBefore(text, i)) breaks.push_back(i);
  // Index 3 is "c" and 6 is 蜜, both after a space; 7 is between the two Han characters. Index 8,
  // the closing 。, must stay with 蜂, and the start of the text is no break.
  EXPECT_EQ(breaks, (std::vector<std::size_t>{3, 6, 7}));
}

TEST(FontSetFile, ListedFacesReplaceDefaultsAndBrokenFilesAreIgnored) {
  auto dir = sdl_test::ScratchDir();
  {
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // Load reads them.
    std::ofstream(dir / "fonts.json") << R"({"arabic": {"regular": {"file": "/x/Naskh.ttf", "index": 0}},
                                            "chinese": {"bold": {"file": "/x/cjk.ttc", "index": 2}}})";
    std::ofstream(dir / "broken.json") << "{ not json";
  }
  auto set = platform_sdl::FontSet::Load(dir / "fonts.json");
  auto defaults = platform_sdl::FontSet::Defaults();
  EXPECT_EQ(set.Get(FontFace::Arabic, false).file, "/x/Naskh.ttf");
  EXPECT_EQ(set.Get(FontFace::Chinese, true).index, 2);
  EXPECT_EQ(set.Get(FontFace::Chinese, true).file, "/x/cjk.ttc");
  EXPECT_EQ(set.Get(FontFace::Latin, false).file, defaults.Get(FontFace::Latin, false).file);
  EXPECT_EQ(platform_sdl::FontSet::Load(dir / "broken.json").Get(FontFace::Arabic, false).file,
            defaults.Get(FontFace::Arabic, false).file);
  EXPECT_EQ(platform_sdl::FontSet::Load(dir / "missing.json").Get(FontFace::Japanese, false).index, 0);
}

TEST(FontSetFile, AnyBadEntryFallsBackToTheSystemFonts) {
  auto dir = sdl_test::ScratchDir();
  // In order: a negative, a quoted, a fractional and a far too large index, a file that is not a
  // string, a missing file, and an entry that is not an object.
  const std::vector<std::string> entries = {
      R"({"file": "/x/Naskh.ttf", "index": -1})",
      R"({"file": "/x/Naskh.ttf", "index": "0"})",
      R"({"file": "/x/Naskh.ttf", "index": 1.5})",
      R"({"file": "/x/Naskh.ttf", "index": 100000})",
      R"({"file": 7})",
      R"({"index": 0})",
      R"("/x/Naskh.ttf")",
  };
  const auto defaults = platform_sdl::FontSet::Defaults();
  std::vector<std::string> logged;
  auto previous = engine::SetLogSink([&](std::string_view line) { logged.emplace_back(line); });
  for (const std::string& entry : entries) {
    SCOPED_TRACE(entry);
    logged.clear();
    // The latin entry is well formed, yet the checks below expect the default there too: one bad
    // entry discards the whole list, not just its own face.
    std::ofstream(dir / "fonts.json") << R"({"latin": {"regular": {"file": "/x/Sans.ttf"}}, "arabic": {"bold": )"
                                      << entry << "}}";
    auto set = platform_sdl::FontSet::Load(dir / "fonts.json");
    for (int face = 0; face < platform_sdl::kFontFaceCount; ++face)
      for (bool bold : {false, true}) {
        EXPECT_EQ(set.Get(FontFace(face), bold).file, defaults.Get(FontFace(face), bold).file);
        EXPECT_EQ(set.Get(FontFace(face), bold).index, defaults.Get(FontFace(face), bold).index);
      }
    // One line per rejected file, naming the weight and face at fault. The list is cleared for
    // each entry, so the count belongs to this one alone.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("bold arabic face"), std::string::npos) << logged[0];
    // The faces fallen back to must also open, not just be listed.
    platform_sdl::TextRenderer text(set);
    EXPECT_NE(text.Font(FontFace::Arabic, true, 32), nullptr);
  }
  engine::SetLogSink(std::move(previous));
}

TEST(FontSetFile, ResolveScriptWritesFacesThatOpen) {
  auto out = sdl_test::ScratchDir() / "resolved";
  std::string command = std::string("sh ") + MOTMOT_SOURCE_DIR + "/assets/fonts/resolve.sh " + out.string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto set = platform_sdl::FontSet::Load(out / "fonts" / "fonts.json");
  // The index picks one face out of a font collection file, so a wrong one would still open but
  // draw with another face; opening the fonts below would not reveal it.
  EXPECT_EQ(set.Get(FontFace::Chinese, false).index, 2);
  EXPECT_EQ(set.Get(FontFace::Japanese, false).index, 0);
  platform_sdl::TextRenderer text(set);
  for (int face = 0; face < platform_sdl::kFontFaceCount; ++face)
    for (bool bold : {false, true}) EXPECT_NE(text.Font(FontFace(face), bold, 32), nullptr) << face << bold;
}

}  // namespace
