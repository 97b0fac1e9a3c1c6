// Transitions: the fade of every scene change, what finishes a transition (any
// press, its owner, the script driver) and reduced motion.
#include "EngineFixture.h"
#include "engine/Transition.h"

namespace {

// Loads small scenes and checks the overlay that covers a new scene, here called the veil, along
// with tweens started through PlayTransition. Screen() loads a scene that fades in, tests advance
// time with Frames() or send input, and then VeilAlpha() and Veiled() read the overlay of the
// current scene. Button clicks land in clicks_, which shows whether input got through while the
// veil was up.
class TransitionTest : public EngineTest {
 protected:
  void TearDown() override {
    // Reduced motion outlives a single test, so it is switched off here even when an assertion
    // ends the test early; left on, it would stop later tests from fading.
    engine::SetReducedMotion(false);
    EngineTest::TearDown();
  }

  // A screen with the house background and one button in its middle that counts its clicks.
  engine::Scene* Screen() {
    engine::Scene* scene = Load(R"({"scene": "screen", "objects": [
      { "name": "panelBackground", "anchor": "stretch", "image": { "color": "#F4EFE6" } },
      { "name": "btnGo", "anchor": "center", "size": [400, 200], "image": {}, "button": {} }
    ]})");
    scene->Find("btnGo")->GetComponent<engine::Button>()->AddListener({"count", [this] { ++clicks_; }});
    return scene;
  }

  float VeilAlpha() const { return scene_->overlay().GetComponent<engine::Image>()->color.a; }
  bool Veiled() const { return scene_->overlay().activeSelf(); }

  // The canvas centre lies inside the centred 400 by 200 btnGo, so a press and release here counts
  // as one click.
  static void PressMiddle() {
    const engine::Vec2 middle{engine::kCanvasWidth / 2, engine::kCanvasHeight / 2};
    engine::Engine::Get().PointerDown(middle);
    engine::Engine::Get().PointerUp(middle);
  }

  int clicks_ = 0;
};

TEST_F(TransitionTest, ANewSceneRisesOutOfItsBackgroundColourWithinTheTransitionTime) {
  Screen();
  ASSERT_TRUE(Veiled());
  const engine::Color veil = scene_->overlay().GetComponent<engine::Image>()->color;
  // The veil takes the panelBackground colour #F4EFE6: red 0xF4 is 244, and 244 / 255 is about
  // 0.957.
  EXPECT_NEAR(veil.r, 0xF4 / 255.f, 1e-3);
  EXPECT_NEAR(veil.b, 0xE6 / 255.f, 1e-3);
  EXPECT_EQ(veil.a, 1);

  Frames(6);
  EXPECT_GT(VeilAlpha(), 0);
  EXPECT_LT(VeilAlpha(), 1);
  EXPECT_TRUE(engine::TransitionRunning());
  // The cast drops any part frame, which the six frames already run make up for.
  Frames(static_cast<int>(engine::kTransitionSeconds * 60));
  EXPECT_FALSE(Veiled());
  EXPECT_FALSE(engine::TransitionRunning());
}

TEST_F(TransitionTest, APressDuringTheFadeReachesTheNewSceneAtOnceAndEndsTheFade) {
  Screen();
  Frames(1);
  PressMiddle();
  EXPECT_EQ(clicks_, 1) << "the click is not held back by the fade";
  EXPECT_FALSE(Veiled());

  // Loading again raises a fresh veil, so the key press has a fade to end.
  Screen();
  engine::Engine::Get().PressKey(engine::Key::Tab);
  EXPECT_FALSE(Veiled()) << "a key ends it too";
}

TEST_F(TransitionTest, AScreenWithoutABackgroundColourChangesWithoutAFade) {
  Load(R"({"scene": "bare", "objects": [{ "name": "groupAll", "anchor": "stretch" }]})");
  EXPECT_FALSE(Veiled());
  Empty();
  EXPECT_FALSE(Veiled());
}

TEST_F(TransitionTest, APressFinishesOnlyTheTransitionsItSkipsTheDriverFinishesAll) {
  Screen();
  engine::GameObject* card = Make("card");
  bool ownerDone = false;
  engine::PlayTransition(engine::Sequence()
                             .Append(engine::Tweens::MoveAnchorX(card, 500, engine::kTransitionSeconds))
                             .OnComplete([&] { ownerDone = true; }),
                         engine::SkipBy::Owner);
  // The card's move lasts kTransitionSeconds, so after one frame it is still under way and only a
  // skip could have completed it.
  Frames(1);
  PressMiddle();
  EXPECT_FALSE(Veiled());
  EXPECT_FALSE(ownerDone) << "the owner's move is left to its owner";
  engine::FinishAllTransitions();
  EXPECT_TRUE(ownerDone);
  EXPECT_EQ(card->rect.anchoredPosition.x, 500);
  EXPECT_FALSE(engine::TransitionRunning());
}

TEST_F(TransitionTest, UnderReducedMotionNothingMoves) {
  engine::SetReducedMotion(true);
  // Reduced motion has to be set before the load, because the fade starts with the scene.
  Screen();
  EXPECT_FALSE(Veiled());
  engine::GameObject* card = Make("card");
  engine::PlayTransition(engine::Sequence().Append(engine::Tweens::MoveAnchorX(card, 500, 1)));
  // No frame has run since the one-second move began, so 500 can only come from jumping to its
  // end.
  EXPECT_EQ(card->rect.anchoredPosition.x, 500) << "finished as it starts";
  EXPECT_FALSE(engine::TransitionRunning());
}

}  // namespace
