// Tween sequences on the fixed clock: timing, callbacks, restart, punch, shake, kill.
#include <cmath>

#include "EngineFixture.h"

using engine::Sequence;
namespace Tweens = engine::Tweens;

class TweenTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Empty();
    target = Make("target");
    // Fade and ColorTo change the colour of this image, so the target needs one before such a
    // tween starts.
    target->AddComponent<engine::Image>();
  }
  engine::GameObject* target = nullptr;
};

TEST_F(TweenTest, MoveReachesItsEndAtItsDurationAndNotBefore) {
  Sequence().Append(Tweens::MoveAnchorX(target, 500, 0.5f).SetEase(engine::Ease::Linear));
  // At 60 frames a second the move takes 30 frames. After 29 a linear ease stands at 500 * 29 /
  // 30, about 483, which is between the two bounds.
  Frames(29);
  EXPECT_LT(target->rect.anchoredPosition.x, 500);
  EXPECT_GT(target->rect.anchoredPosition.x, 400);
  Frames(1);
  EXPECT_FLOAT_EQ(target->rect.anchoredPosition.x, 500);
  Frames(10);
  EXPECT_FLOAT_EQ(target->rect.anchoredPosition.x, 500);
}

TEST_F(TweenTest, MovesOfBothAxesFadesAndColours) {
  target->rect.anchoredPosition = {10, 20};
  // Join starts together with the step appended before it, so there are two stages of 0.25 s, or
  // 15 frames each: move with fade, then move with colour.
  Sequence()
      .Append(Tweens::MoveAnchor(target, {100, 200}, 0.25f))
      .Join(Tweens::Fade(target, 0.2f, 0.25f))
      .Append(Tweens::MoveAnchorY(target, -50, 0.25f))
      .Join(Tweens::ColorTo(target, {1, 0, 0, 1}, 0.25f));
  Frames(15);
  EXPECT_EQ(target->rect.anchoredPosition, (engine::Vec2{100, 200}));
  EXPECT_NEAR(target->GetComponent<engine::Image>()->color.a, 0.2f, 1e-5);
  Frames(15);
  // MoveAnchorY leaves x alone, so x keeps the 100 of the first stage.
  EXPECT_EQ(target->rect.anchoredPosition, (engine::Vec2{100, -50}));
  EXPECT_EQ(target->GetComponent<engine::Image>()->color, (engine::Color{1, 0, 0, 1}));
}

TEST_F(TweenTest, IntervalThenCallbackFiresOnceAtTheRightTime) {
  int calls = 0;
  double at = -1;
  Sequence().AppendInterval(1.0f).AppendCallback([&] {
    ++calls;
    at = engine::Time();
  });
  Frames(59);
  EXPECT_EQ(calls, 0);
  Frames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(at, 1.0, 1e-9);
  Frames(120);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, InsertPlacesStepsAtAbsoluteTimesAndCompletionRunsLast) {
  std::vector<std::string> order;
  // Insert and InsertCallback take times from the start of the sequence and do not move its end,
  // so "end" still falls at 1 s, after the interval.
  Sequence()
      .AppendInterval(1)
      .InsertCallback(0.5f, [&] { order.push_back("half"); })
      .Insert(0.25f, Tweens::MoveAnchorX(target, 10, 0.25f))
      .AppendCallback([&] { order.push_back("end"); })
      .OnComplete([&] { order.push_back("complete"); });
  // At 0.25 s the inserted move is only about to begin; 15 frames later it ends, just as "half"
  // fires.
  Frames(15);
  EXPECT_FLOAT_EQ(target->rect.anchoredPosition.x, 0);
  Frames(15);
  EXPECT_FLOAT_EQ(target->rect.anchoredPosition.x, 10);
  EXPECT_EQ(order, (std::vector<std::string>{"half"}));
  Frames(30);
  EXPECT_EQ(order, (std::vector<std::string>{"half", "end", "complete"}));
}

TEST_F(TweenTest, PausedSequenceWaitsAndRestartRunsFromTheStart) {
  int calls = 0;
  // Without SetAutoKill(false) the sequence would be gone after its first run and could not be
  // restarted.
  Sequence seq = Sequence()
                     .Append(Tweens::MoveAnchorX(target, 300, 0.5f))
                     .AppendCallback([&] { ++calls; })
                     .SetAutoKill(false)
                     .Pause();
  Frames(60);
  EXPECT_FLOAT_EQ(target->rect.anchoredPosition.x, 0);
  // Restart also lifts the pause; no other call sets the sequence going.
  seq.Restart();
  Frames(30);
  EXPECT_FLOAT_EQ(target->rect.anchoredPosition.x, 300);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(seq.IsActive());
  EXPECT_TRUE(seq.IsComplete());
  seq.Restart();
  // No frame has passed since the restart, so the start value is put back by the call itself.
  EXPECT_FLOAT_EQ(target->rect.anchoredPosition.x, 0) << "restart puts the start value back";
  Frames(30);
  EXPECT_FLOAT_EQ(target->rect.anchoredPosition.x, 300);
  EXPECT_EQ(calls, 2);
}

TEST_F(TweenTest, AutoKilledSequenceIsGoneAfterItEnds) {
  Sequence seq = Sequence().Append(Tweens::MoveAnchorX(target, 1, 0.1f));
  // 0.1 s is 6 frames, so 10 are well past the end.
  Frames(10);
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(engine::ActiveTweenCount(), 0);
}

TEST_F(TweenTest, PunchAndShakeEndWhereTheyStartedAndMoveOnTheWay) {
  target->rect.anchoredPosition = {40, -30};
  target->rect.localScale = {1, 1, 1};
  Sequence().Append(Tweens::PunchScale(target, {0.3f, 0.3f, 0}, 0.5f, 10, 1));
  Sequence().Append(Tweens::ShakeAnchor(target, 0.5f, {15, 15}, 10, 90, true));
  float maxScale = 1, maxOffset = 0;
  // Looks at 29 of the 30 frames and keeps the largest values, because both effects swing back and
  // forth and a single frame could catch them near rest.
  for (int i = 0; i < 29; ++i) {
    Frames(1);
    maxScale = std::max(maxScale, target->rect.localScale.x);
    engine::Vec2 d = target->rect.anchoredPosition - engine::Vec2{40, -30};
    maxOffset = std::max(maxOffset, std::hypot(d.x, d.y));
    EXPECT_EQ(target->rect.anchoredPosition.x, std::round(target->rect.anchoredPosition.x)) << "snapping";
  }
  EXPECT_GT(maxScale, 1.1f);
  EXPECT_GT(maxOffset, 3.f);
  // The farthest offset is 15 on both axes at once, 15 * sqrt(2) or about 21.2; the 1 leaves room
  // for rounding to whole units.
  EXPECT_LE(maxOffset, 15 * std::sqrt(2.f) + 1);
  Frames(2);
  EXPECT_EQ(target->rect.localScale, (engine::Vec3{1, 1, 1}));
  EXPECT_EQ(target->rect.anchoredPosition, (engine::Vec2{40, -30}));
}

TEST_F(TweenTest, DestroyingTheTargetKillsItsSequencesWithoutACrash) {
  // The sequence moves a child of the destroyed object, so the kill has to reach everything below
  // it.
  engine::GameObject* child = Make("child", target);
  int calls = 0;
  Sequence seq = Sequence().Append(Tweens::MoveAnchorX(child, 100, 1)).AppendCallback([&] { ++calls; });
  Frames(10);
  engine::Destroy(target);
  // Checked before any frame runs: the sequence ends with the call to Destroy.
  EXPECT_FALSE(seq.IsActive());
  Frames(120);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(scene_->Find("target"), nullptr);
}

TEST_F(TweenTest, ALinkedSequenceDiesWithItsOwner) {
  engine::GameObject* owner = Make("popup");
  int calls = 0;
  // An interval and a callback have no target, so SetLink is all that ties this sequence to the
  // popup.
  engine::Sequence seq = Sequence().AppendInterval(0.5f).AppendCallback([&] { ++calls; }).SetLink(owner);
  engine::Destroy(owner);
  Frames(60);
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
  bool done = false;
  Sequence seq = Sequence().Append(Tweens::MoveAnchorX(target, 70, 1)).OnComplete([&] { done = true; });
  // Only 0.05 s of the 1 s have run, so the end value and the completion call can come only from
  // Kill(true).
  Frames(3);
  seq.Kill(true);
  EXPECT_FLOAT_EQ(target->rect.anchoredPosition.x, 70);
  EXPECT_TRUE(done);
}

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
  // Counts through the enum by value, so it relies on OutBounce being the last ease; one added
  // after it would go untested.
  for (int e = 0; e <= static_cast<int>(engine::Ease::OutBounce); ++e) {
    auto ease = static_cast<engine::Ease>(e);
    EXPECT_NEAR(engine::Evaluate(ease, 0), 0, 1e-5) << e;
    EXPECT_NEAR(engine::Evaluate(ease, 1), 1, 1e-5) << e;
  }
}
