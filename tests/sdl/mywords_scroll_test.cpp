// The my-words row in the window's pointer input: the wheel and a drag (the mouse's
// or a finger's, which drive the same pointer) scroll the row of cards sideways,
// it stops at its ends, and the cards of the words scrolled to are built.
#include <gtest/gtest.h>

#include "app/Game.h"
#include "core/Codes.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "platform/sdl/PointerInput.h"
#include "tests/screens/HubState.h"

namespace {

class MyWordsScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::SetPrefs(std::make_unique<engine::PrefStore>());
    RegisterAllBehaviours();
    engine::Resources::SetRoot(MOTMOT_RESOURCES);
    engine::Engine::Get().SetSceneDirectory(MOTMOT_SOURCE_DIR "/scenes");
    GlobalsManager::ResetForTests();
    ChooseFirstCategory(Section::Learn);
    for (const auto& word : GlobalsManager::wordList) word->learnStatus = 1;
    ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("myWords"));
    engine::Engine::Get().Step(1.0 / 60);
  }
  void TearDown() override { engine::Engine::Get().Reset(); }

  static float RowX() { return engine::Find("panelMyWords")->WorldRect().x; }
  static engine::Vec2 ViewCentre() {
    engine::Rect view = engine::Find("panelScroll")->WorldRect();
    return {view.x + view.w / 2, view.y + view.h / 2};
  }

  platform_sdl::PointerInput pointer_;
};

TEST_F(MyWordsScrollTest, WheelAndDragScrollTheRowSidewaysWithinItsEnds) {
  const float start = RowX();
  ASSERT_NE(engine::Find("wordRowPrefab1"), nullptr);

  pointer_.Wheel(ViewCentre(), {0, -1});
  EXPECT_FLOAT_EQ(RowX(), start - platform_sdl::PointerInput::kWheelStep);

  const engine::Vec2 c = ViewCentre();
  pointer_.Press(c);
  pointer_.Move({c.x - 300, c.y});
  pointer_.Move({c.x - 600, c.y});
  pointer_.Release({c.x - 600, c.y});
  EXPECT_FLOAT_EQ(RowX(), start - platform_sdl::PointerInput::kWheelStep - 600);

  pointer_.Wheel(ViewCentre(), {0, 100});
  EXPECT_FLOAT_EQ(RowX(), start) << "held at the left end";
}

// The row builds its cards near the view only: the wheel to its right end brings
// the last card, in view, in the next frame.
TEST_F(MyWordsScrollTest, TheWheelToTheRightEndBringsTheLastCardIntoView) {
  ASSERT_EQ(engine::Find("wordRowPrefab100"), nullptr);
  pointer_.Wheel(ViewCentre(), {0, -1000});
  engine::Engine::Get().Step(1.0 / 60);
  engine::GameObject* last = engine::Find("wordRowPrefab100");
  ASSERT_NE(last, nullptr);
  const engine::Rect card = last->WorldRect(), view = engine::Find("panelScroll")->WorldRect();
  EXPECT_GE(card.x, view.x);
  EXPECT_LE(card.x + card.w, view.x + view.w + 0.5f);
  EXPECT_EQ(engine::Find("wordRowPrefab1"), nullptr);
}

}  // namespace
