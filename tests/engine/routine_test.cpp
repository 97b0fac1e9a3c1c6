// Routines and invokes on the engine clock; their end with their owner.
#include "EngineFixture.h"

namespace {
class Ticker : public engine::Behaviour {
 public:
  std::vector<double> ticks;
  // The loop has no exit of its own, so the routine ends only when the engine drops it: by its
  // owner's destruction, StopAllRoutines or a scene change.
  engine::Routine Tick() {
    while (true) {
      co_await engine::WaitForSeconds(1);
      ticks.push_back(engine::Time());
    }
  }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Ticker>(*this); }
};
}  // namespace

class RoutineTest : public EngineTest {};

TEST_F(RoutineTest, RepeatingWaitFiresEverySecondAndStopsWithItsOwner) {
  Empty();
  engine::GameObject* holder = Make("holder");
  Ticker* ticker = holder->AddComponent<Ticker>();
  ticker->StartRoutine(ticker->Tick());
  Frames(3 * 60);
  ASSERT_EQ(ticker->ticks.size(), 3u);
  EXPECT_NEAR(ticker->ticks[0], 1, 1e-9);
  EXPECT_NEAR(ticker->ticks[1], 2, 1e-9);
  EXPECT_NEAR(ticker->ticks[2], 3, 1e-9);
  engine::Destroy(holder);
  Frames(1);
  EXPECT_EQ(engine::Engine::Get().RunningRoutineCount(), 0);
  Frames(5 * 60);  // the freed owner is never touched again (ASan would tell)
}

TEST_F(RoutineTest, InvokeAndInvokeRepeatingAndStopAll) {
  Empty();
  Ticker* b = Make("holder")->AddComponent<Ticker>();
  int once = 0, repeated = 0;
  b->Invoke(0.5, [&] { ++once; });
  b->InvokeRepeating(0.25, 0.5, [&] { ++repeated; });
  // A frame is 1/60 s, so 14 frames reach 0.233 s, just short of the first delay of 0.25 s, and
  // the 15th frame reaches it.
  Frames(14);
  EXPECT_EQ(repeated, 0);
  Frames(1);
  EXPECT_EQ(repeated, 1);
  Frames(14);
  EXPECT_EQ(once, 0) << "an invoke fires after its delay, not before";
  Frames(1);
  EXPECT_EQ(once, 1);
  // This makes 75 frames, or 1.25 s. The repeats fall at 0.25, 0.75 and 1.25 s, so the third comes
  // on the very last frame.
  Frames(45);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeated, 3);
  b->StopAllRoutines();
  Frames(120);
  EXPECT_EQ(repeated, 3);
}

TEST_F(RoutineTest, SceneChangeStopsRoutines) {
  Empty();
  Ticker* b = Make("holder")->AddComponent<Ticker>();
  b->StartRoutine(b->Tick());
  // Loading another scene takes the holder with it, so b must not be used from here on.
  Empty();
  EXPECT_EQ(engine::Engine::Get().RunningRoutineCount(), 0);
  Frames(120);
}
