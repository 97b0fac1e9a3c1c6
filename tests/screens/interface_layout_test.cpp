// Every scene in the twelve interface languages: each label, translated, fitted
// and laid out as the screen shows it, is measured with the game's own text renderer
// against its box. A text wider than its box (or, wrapped onto more lines, taller
// than its box by more than half a line) fails with the language, the scene, the label and the sizes.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ScreenTest.h"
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
    engine::SetTextMeasure([this](const std::string& text, int pixels, bool bold, int wrapWidth) {
      platform_sdl::SurfacePtr drawn = text_.Render(text, {pixels, bold, wrapWidth, engine::HAlign::Left});
      return drawn ? engine::Vec2{static_cast<float>(drawn->w), static_cast<float>(drawn->h)} : engine::Vec2{};
    });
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

  platform_sdl::TextRenderer text_;
};

TEST_P(InterfaceLayoutTest, EveryLabelFitsItsBox) {
  const std::string code = GetParam();
  std::vector<std::string> faults;
  for (const std::string& scene : GameScenes()) {
    ScreenTest::SetUp();
    services_->systemLanguage = "en";
    ChooseInterface(code == "en" ? "" : code);
    ApplyInterfaceLanguage();
    if (code != "en") {
      ASSERT_NE(InterfaceCatalogue(code), nullptr) << "no catalogue for " << code;
    }
    Open("start");  // the shared state every screen starts from
    Open(scene);
    if (Scene() != scene) continue;  // a screen that needs a choice first went back
    MeasureLabels(engine::Engine::Get().ActiveScene()->root(), code + " " + scene, faults);
  }
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

std::vector<const char*> Languages() {
  std::vector<const char*> codes;
  for (const TranslationLanguage& l : TranslationLanguages()) codes.push_back(l.code);
  return codes;
}

INSTANTIATE_TEST_SUITE_P(Languages, InterfaceLayoutTest, ::testing::ValuesIn(Languages()),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
