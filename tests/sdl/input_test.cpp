// Pointer gestures in a scroll view: a click on a button inside it still clicks,
// a drag past the threshold scrolls and clicks nothing, the wheel scrolls the view
// under the pointer (sideways for a sideways view), hover follows the pointer.
#include <gtest/gtest.h>

#include "SdlTestScenes.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "platform/sdl/PointerInput.h"

using sdl_test::Place;

namespace {

class PointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::SetPrefs(std::make_unique<engine::PrefStore>());
    auto scene = std::make_unique<engine::Scene>("list");
    view_ = Place(scene->root(), "view", {400, 200, 800, 800});
    content_ = Place(*view_, "content", {0, -1200, 800, 2000});  // top aligned with the view's top
    auto* scroll = view_->AddComponent<engine::ScrollRect>();
    scroll->content = content_;
    scroll->horizontal = false;
    auto* row = Place(*content_, "row", {0, 1800, 800, 200});  // at the view's top
    sdl_test::AddImage(row, {1, 1, 1, 1});
    button_ = row->AddComponent<engine::Button>();
    button_->AddListener({"count", [this] { ++clicks_; }});
    engine::Engine::Get().ActivateScene(std::move(scene));
  }
  void TearDown() override { engine::Engine::Get().Reset(); }

  float ContentY() const { return content_->WorldRect().y; }

  engine::GameObject* view_ = nullptr;
  engine::GameObject* content_ = nullptr;
  engine::Button* button_ = nullptr;
  int clicks_ = 0;
  platform_sdl::PointerInput pointer_;
};

TEST_F(PointerTest, ClickWithASmallWobbleStillClicks) {
  pointer_.Press({600, 900});
  pointer_.Move({605, 905});
  pointer_.Release({605, 905});
  EXPECT_EQ(clicks_, 1);
  EXPECT_FLOAT_EQ(ContentY(), -1000);
}

TEST_F(PointerTest, DragScrollsTheViewAndCancelsTheClick) {
  float before = ContentY();
  pointer_.Press({600, 900});
  pointer_.Move({600, 950});
  EXPECT_TRUE(pointer_.IsDragging());
  EXPECT_FALSE(button_->pressed);
  pointer_.Move({600, 1000});
  pointer_.Release({600, 1000});
  EXPECT_EQ(clicks_, 0);
  EXPECT_FLOAT_EQ(ContentY(), before + 100);
  EXPECT_FALSE(pointer_.IsDragging());
}

TEST_F(PointerTest, DragOutsideAnyScrollViewIsAPressThatMisses) {
  pointer_.Press({600, 900});
  pointer_.Move({1800, 900});
  pointer_.Release({1800, 900});
  EXPECT_EQ(clicks_, 0);
  EXPECT_FALSE(button_->pressed);
}

TEST_F(PointerTest, WheelScrollsTheViewUnderThePointerOnly) {
  float before = ContentY();
  pointer_.Wheel({600, 600}, {0, -1});  // towards the user: show what is below
  EXPECT_FLOAT_EQ(ContentY(), before + platform_sdl::PointerInput::kWheelStep);
  pointer_.Wheel({2000, 600}, {0, -1});
  EXPECT_FLOAT_EQ(ContentY(), before + platform_sdl::PointerInput::kWheelStep);
  pointer_.Wheel({600, 600}, {0, 5});  // past the top end: held at it
  EXPECT_FLOAT_EQ(ContentY(), before);
}

TEST_F(PointerTest, SidewaysViewTakesTheWheelSideways) {
  auto* scroll = view_->GetComponent<engine::ScrollRect>();
  scroll->horizontal = true;
  scroll->vertical = false;
  content_->rect.sizeDelta = {2000, 800};
  content_->rect.anchoredPosition = {0, 0};
  pointer_.Wheel({600, 600}, {0, -1});
  EXPECT_FLOAT_EQ(content_->WorldRect().x, 400 - platform_sdl::PointerInput::kWheelStep);
}

TEST_F(PointerTest, HoverFollowsThePointer) {
  pointer_.Move({600, 900});
  EXPECT_TRUE(button_->hovered);
  pointer_.Move({2000, 900});
  EXPECT_FALSE(button_->hovered);
}

}  // namespace
