// Japanese and Chinese labels, which have no spaces to break at, shrink before they
// break: on every scene, a translated label that fits its box on one line at the
// smallest size a label shrinks to is drawn on one line (a button's "スタート" is
// never broken across two).
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ScreenTest.h"
#include "core/InterfaceLanguage.h"
#include "platform/sdl/TextRenderer.h"

namespace {

constexpr float kOneLineFloor = 0.6f;

class LabelFitTest : public ScreenTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    InstallMeasure();
  }
  void InstallMeasure() {
    engine::SetTextMeasure(platform_sdl::MeasureLabelsWith(text_));
  }
  void TearDown() override {
    engine::SetTextMeasure(nullptr);
    ScreenTest::TearDown();
  }

  // Labels drawn wrapped although the text would fit on one line at the floor size.
  void FindBrokenLabels(const engine::GameObject& o, const std::string& where, std::vector<std::string>& faults) {
    if (!o.activeSelf()) return;
    const auto* t = o.GetComponent<engine::Text>();
    if (t && t->enabled && t->wrap && !t->text.empty() && t->text.find('\n') == std::string::npos) {
      const engine::Rect box = o.WorldRect();
      const float scale = std::fabs(o.WorldScale().y);
      const float written = t->writtenSize > 0 ? t->writtenSize : t->fontSize;
      const int pixels = static_cast<int>(std::lround(t->fontSize * scale));
      const int floor = static_cast<int>(std::lround(written * kOneLineFloor * scale));
      const int width = std::max(1, static_cast<int>(std::lround(box.w)));
      const bool fitsAtFloor = text_.Measure(t->text, {floor, t->bold, 0, t->halign}).x <= box.w * 0.9f;
      const bool drawnWrapped = pixels > 0 && text_.Measure(t->text, {pixels, t->bold, width, t->halign}).y >
                                                  text_.Measure(t->text, {pixels, t->bold, 0, t->halign}).y;
      if (fitsAtFloor && drawnWrapped) faults.push_back(where + " " + o.Path() + ": \"" + t->text + "\" is broken into lines");
    }
    for (const auto& child : o.children()) FindBrokenLabels(*child, where, faults);
  }

  platform_sdl::TextRenderer text_;
};

TEST_P(LabelFitTest, AShortLabelShrinksBeforeItBreaks) {
  const std::string code = GetParam();
  std::vector<std::string> faults;
  for (const auto& entry : std::filesystem::directory_iterator(MOTMOT_SOURCE_DIR "/scenes")) {
    const std::string scene = entry.path().stem();
    if (entry.path().extension() != ".json" || scene == "gallery") continue;
    ScreenTest::SetUp();
    InstallMeasure();
    ChooseInterface(code);
    ApplyInterfaceLanguage();
    ASSERT_NE(InterfaceCatalogue(code), nullptr) << "no catalogue for " << code;
    Open("start");
    Open(scene);
    if (Scene() != scene) continue;  // a screen that needs a choice first went back
    FindBrokenLabels(engine::Engine::Get().ActiveScene()->root(), code + " " + scene, faults);
  }
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

INSTANTIATE_TEST_SUITE_P(WithoutSpaces, LabelFitTest, ::testing::Values("jp", "ch"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
