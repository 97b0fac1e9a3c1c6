// Every scene in the twelve interface languages: each label, translated, fitted
// and laid out as the screen shows it, is measured with the game's own text renderer
// against its box. A text wider than its box (or, wrapped onto more lines, taller
// than its box by more than half a line) fails with the language, the scene, the label and the sizes.
// The ink of each label is also held against the other labels and the pictures of
// the screen: two that touch in a language and not in English fail, named.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "HubState.h"
#include "ScreenTest.h"
#include "core/Codes.h"
#include "core/InterfaceLanguage.h"
#include "core/WordLanguages.h"
#include "platform/sdl/TextRenderer.h"

namespace {

// Scenes a player sees (the engine's example scene is none).
std::vector<std::string> GameScenes() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(MOTMOT_SOURCE_DIR "/scenes"))
    if (entry.path().extension() == ".json" && entry.path().stem() != "gallery") names.push_back(entry.path().stem());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Escaped(std::string text) {
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.replace(at, 1, "\\n");
  return text;
}

class InterfaceLayoutTest : public ScreenTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Translated labels shrink to fit as the game fits them, with the same renderer.
  void SetUp() override {
    ScreenTest::SetUp();
    engine::SetTextMeasure(platform_sdl::MeasureLabelsWith(text_));
  }
  void TearDown() override {
    engine::SetTextMeasure(nullptr);
    ScreenTest::TearDown();
  }

  struct Drawing {
    int width = 0, height = 0;
    bool wrapped = false;  // broken into more lines than the text has
  };
  // A label's text as drawn, in canvas units, or nothing when it draws nothing.
  std::optional<Drawing> Drawn(const engine::GameObject& o, const engine::Text& t, const engine::Rect& box) {
    const int pixels = static_cast<int>(std::lround(t.fontSize * std::fabs(o.WorldScale().y)));
    if (pixels <= 0 || t.text.empty()) return std::nullopt;
    const int wrapWidth = t.wrap ? std::max(1, static_cast<int>(std::lround(box.w))) : 0;
    platform_sdl::SurfacePtr surface = text_.Render(t.text, {pixels, t.bold, wrapWidth, t.halign});
    platform_sdl::SurfacePtr whole = text_.Render(t.text, {pixels, t.bold, 0, t.halign});
    if (!surface || !whole) return std::nullopt;
    return Drawing{surface->w, surface->h, surface->h > whole->h};
  }

  void MeasureLabels(const engine::GameObject& o, const std::string& where, std::vector<std::string>& faults) {
    if (!o.activeSelf()) return;
    const auto* t = o.GetComponent<engine::Text>();
    if (t && t->enabled && t->color.a > 0) {
      const engine::Rect box = o.WorldRect();
      if (auto drawn = Drawn(o, *t, box)) {
        const float lineSlack = t->fontSize * std::fabs(o.WorldScale().y) / 2;
        if (drawn->width > box.w * 1.01f + 2 || (drawn->wrapped && drawn->height > box.h + lineSlack))
          faults.push_back(where + " " + o.Path() + ": \"" + Escaped(t->text) + "\" is " + std::to_string(drawn->width) +
                           " x " + std::to_string(drawn->height) + " in a box of " + std::to_string(std::lround(box.w)) +
                           " x " + std::to_string(std::lround(box.h)));
      }
    }
    for (const auto& child : o.children()) MeasureLabels(*child, where, faults);
  }

  // The section a session screen is opened for (its category chosen first).
  static std::optional<int> SectionOpening(const std::string& scene) {
    static const std::map<std::string, int> sections = {{"learn", Section::Learn},  {"gameQuiz", Section::Quiz},
                                                        {"gameFall", Section::Fall},  {"gameType", Section::Type},
                                                        {"gameListen", Section::Listen}};
    auto found = sections.find(scene);
    return found == sections.end() ? std::nullopt : std::optional<int>(found->second);
  }

  // Opens every scene a player sees in the interface language `code` and calls `visit` on each.
  void ForEachScene(const std::string& code, const std::function<void(const std::string&)>& visit) {
    for (const std::string& scene : GameScenes()) {
      ScreenTest::SetUp();
      services_->systemLanguage = "en";
      ChooseInterface(code == "en" ? "" : code);
      ApplyInterfaceLanguage();
      if (code != "en") {
        ASSERT_NE(InterfaceCatalogue(code), nullptr) << "no catalogue for " << code;
      }
      Open("start");  // the shared state every screen starts from
      if (auto section = SectionOpening(scene)) ChooseFirstCategory(*section);
      Open(scene);
      if (Scene() != scene) continue;  // a screen that needs another choice first went back
      visit(scene);
    }
  }

  // A box on the canvas in pixels from its top left (as drawn).
  struct Box {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool Meets(const Box& o, float gap) const {
      return left < o.right + gap && o.left < right + gap && top < o.bottom && o.top < bottom;
    }
  };
  // A label's glyphs as drawn (their block's top left on the canvas), or a picture's box.
  struct Thing {
    const engine::GameObject* object;
    Box box;  // the ink of a label, the rectangle of a picture
    std::shared_ptr<SDL_Surface> glyphs;
    float x = 0, y = 0;
    bool translated = false;  // an interface text (the others, French words and letters, are alike in every language)
  };

  static Box CanvasBox(const engine::Rect& r) {
    return {r.x, engine::kCanvasHeight - r.y - r.h, r.x + r.w, engine::kCanvasHeight - r.y};
  }

  // The canvas columns a label inks on canvas row `y`, left to right (the faint
  // edge of antialiased glyphs left out).
  static std::vector<int> InkedColumns(const Thing& label, int y) {
    std::vector<int> columns;
    const int row = y - static_cast<int>(std::lround(label.y));
    if (row < 0 || row >= label.glyphs->h) return columns;
    const auto* pixels =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(label.glyphs->pixels) + row * label.glyphs->pitch);
    for (int x = 0; x < label.glyphs->w; ++x)
      if ((pixels[x] >> 24) > 96) columns.push_back(static_cast<int>(std::lround(label.x)) + x);
    return columns;
  }

  // Whether the ink of label `a` comes within `gap` of the ink of label `b` (or
  // lies in picture `b`'s rectangle) on some row.
  static bool InkMeets(const Thing& a, const Thing& b, float gap) {
    if (!a.box.Meets(b.box, gap)) return false;
    const int top = static_cast<int>(std::max(a.box.top, b.box.top));
    const int bottom = static_cast<int>(std::min(a.box.bottom, b.box.bottom));
    for (int y = top; y < bottom; ++y) {
      const std::vector<int> mine = InkedColumns(a, y);
      if (!b.glyphs) {
        if (std::any_of(mine.begin(), mine.end(), [&](int x) { return x >= b.box.left && x < b.box.right; }))
          return true;
        continue;
      }
      const std::vector<int> theirs = InkedColumns(b, y);
      for (int x : mine) {
        auto near = std::lower_bound(theirs.begin(), theirs.end(), x - gap);
        if (near != theirs.end() && *near <= x + gap) return true;
      }
    }
    return false;
  }

  // A label's glyphs placed in its box as the renderer places them; nothing when it draws nothing.
  std::optional<Thing> Inked(const engine::GameObject& o, const engine::Text& t) {
    const engine::Rect rect = o.WorldRect();
    const int pixels = static_cast<int>(std::lround(t.fontSize * std::fabs(o.WorldScale().y)));
    if (pixels <= 0 || t.text.empty()) return std::nullopt;
    engine::HAlign align = t.halign;
    if (o.Mirrored() && align != engine::HAlign::Center)
      align = align == engine::HAlign::Left ? engine::HAlign::Right : engine::HAlign::Left;
    const int wrapWidth = t.wrap ? std::max(1, static_cast<int>(std::lround(rect.w))) : 0;
    std::shared_ptr<SDL_Surface> glyphs(
        text_.Render(t.text, {pixels, t.bold, wrapWidth, align, o.Mirrored()}).release(), SDL_FreeSurface);
    if (!glyphs) return std::nullopt;
    int left = glyphs->w, top = glyphs->h, right = -1, bottom = -1;
    for (int y = 0; y < glyphs->h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(glyphs->pixels) + y * glyphs->pitch);
      for (int x = 0; x < glyphs->w; ++x)
        if ((row[x] >> 24) > 96) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return std::nullopt;
    const Box box = CanvasBox(rect);
    const float x = align == engine::HAlign::Left    ? box.left
                    : align == engine::HAlign::Right ? box.right - glyphs->w
                                                     : box.left + (rect.w - glyphs->w) / 2;
    const float y = t.valign == engine::VAlign::Top      ? box.top
                    : t.valign == engine::VAlign::Bottom ? box.bottom - glyphs->h
                                                         : box.top + (rect.h - glyphs->h) / 2;
    return Thing{&o, Box{x + left, y + top, x + right + 1, y + bottom + 1}, std::move(glyphs), x, y, t.translate};
  }

  void CollectThings(const engine::GameObject& o, std::vector<Thing>& things) {
    if (!o.activeSelf()) return;
    if (const auto* t = o.GetComponent<engine::Text>(); t && t->enabled && t->color.a > 0) {
      if (auto label = Inked(o, *t)) things.push_back(std::move(*label));
    } else if (const auto* image = o.GetComponent<engine::Image>(); image && image->enabled && image->color.a > 0) {
      things.push_back({&o, CanvasBox(o.WorldRect()), nullptr});
    }
    for (const auto& child : o.children()) CollectThings(*child, things);
  }

  static bool Within(const engine::GameObject* o, const engine::GameObject* ancestor) {
    for (; o; o = o->parent())
      if (o == ancestor) return true;
    return false;
  }

  // Every interface label whose ink comes within a small gap of another label's ink
  // (reading as one text), or lies on a picture that is neither its own background
  // nor inside it, as "label / other".
  std::set<std::string> Collisions() {
    constexpr float kGapBetweenTexts = 12;
    std::vector<Thing> things;
    CollectThings(engine::Engine::Get().ActiveScene()->root(), things);
    std::set<std::string> pairs;
    for (std::size_t i = 0; i < things.size(); ++i) {
      if (!things[i].glyphs) continue;
      for (std::size_t j = 0; j < things.size(); ++j) {
        const Thing &a = things[i], &b = things[j];
        if (i == j || (b.glyphs && j < i) || Within(a.object, b.object) || Within(b.object, a.object)) continue;
        if (!a.translated && !(b.glyphs && b.translated)) continue;  // nothing here differs between languages
        if (InkMeets(a, b, b.glyphs ? kGapBetweenTexts : 0)) pairs.insert(a.object->Path() + " / " + b.object->Path());
      }
    }
    return pairs;
  }

  platform_sdl::TextRenderer text_;
};

TEST_P(InterfaceLayoutTest, EveryLabelFitsItsBox) {
  const std::string code = GetParam();
  std::vector<std::string> faults;
  ForEachScene(code, [&](const std::string& scene) {
    MeasureLabels(engine::Engine::Get().ActiveScene()->root(), code + " " + scene, faults);
  });
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

TEST_P(InterfaceLayoutTest, NoLabelRunsIntoAnotherOrAPictureThatItClearsInEnglish) {
  const std::string code = GetParam();
  if (code == "en") GTEST_SKIP() << "English is what the other languages are held against";
  std::map<std::string, std::set<std::string>> english, translated;
  ForEachScene("en", [&](const std::string& scene) { english[scene] = Collisions(); });
  ForEachScene(code, [&](const std::string& scene) { translated[scene] = Collisions(); });
  for (const auto& [scene, pairs] : translated)
    for (const std::string& pair : pairs)
      if (!english[scene].count(pair)) ADD_FAILURE() << code << " " << scene << ": " << pair;
}

std::vector<const char*> Languages() {
  std::vector<const char*> codes;
  for (const TranslationLanguage& l : TranslationLanguages()) codes.push_back(l.code);
  return codes;
}

INSTANTIATE_TEST_SUITE_P(Languages, InterfaceLayoutTest, ::testing::ValuesIn(Languages()),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
