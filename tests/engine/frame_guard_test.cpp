// An exception thrown by any piece of a frame's work is logged in one line and
// goes no further: the rest of the frame and the next frames run.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "tests/engine/EngineFixture.h"

namespace {

// Counts how often its own Update ran. The tests place it beside something that throws, so its
// total shows whether the rest of the frame still ran.
struct Counter : engine::Behaviour {
  int updates = 0;
  void Update() override { ++updates; }
};

// Throws only from the callback that `where` names. With `where` left empty it stays quiet, so the
// routine case can use it merely as an owner for StartRoutine.
struct Thrower : engine::Behaviour {
  std::string where;
  void Start() override { Fail("Start"); }
  void Update() override { Fail("Update"); }
  void Fail(const std::string& now) {
    if (where == now) throw std::runtime_error("bad byte in " + now);
  }
};

// Suspends once before throwing, so the exception comes out of a resumed coroutine rather than its
// first stretch.
engine::Routine ThrowAfterAFrame() {
  co_await engine::NextFrame();
  throw std::runtime_error("bad byte in a routine");
}

class FrameGuardTest : public EngineTest {
 protected:
  std::vector<std::string> logged;
  // The sink writes to `logged` through `this`. That member is declared first, so it exists before
  // the sink is set, and the destructor body puts the old sink back before it goes.
  engine::LogSink previous = engine::SetLogSink([this](std::string_view l) { logged.emplace_back(l); });
  ~FrameGuardTest() override { engine::SetLogSink(std::move(previous)); }
};

TEST_F(FrameGuardTest, ExceptionsOfEveryKindOfWorkAreLoggedOnceAndTheFrameGoesOn) {
  using Setup = void (*)(engine::GameObject&);
  const std::vector<std::pair<const char*, Setup>> cases = {
      {"Start", [](engine::GameObject& o) { o.AddComponent<Thrower>()->where = "Start"; }},
      {"Update", [](engine::GameObject& o) { o.AddComponent<Thrower>()->where = "Update"; }},
      {"routine", [](engine::GameObject& o) { o.AddComponent<Thrower>()->StartRoutine(ThrowAfterAFrame()); }},
      {"main thread", [](engine::GameObject&) {
         engine::Engine::Get().PostToMainThread([] { throw std::runtime_error("bad byte in posted work"); });
       }},
  };
  for (const auto& [what, setup] : cases) {
    engine::Engine::Get().Reset();
    logged.clear();
    Empty();
    Counter* counter = Make("counter")->AddComponent<Counter>();
    setup(*Make("faulty"));
    Frames(3);
    EXPECT_EQ(counter->updates, 3) << what;
    ASSERT_GE(logged.size(), 1u) << what;
    EXPECT_NE(logged[0].find("bad byte in"), std::string::npos) << what << ": " << logged[0];
    // Update throws again in later frames, so that case may log several lines. The other three
    // throw from work that runs once.
    if (std::string(what) != "Update") {
      EXPECT_EQ(logged.size(), 1u) << what;
    }
  }
}

TEST_F(FrameGuardTest, AClickWhoseActionThrowsIsLoggedAndPlayGoesOn) {
  Empty();
  engine::GameObject* button = Make("btnFaulty");
  button->rect.sizeDelta = {200, 200};
  auto* b = button->AddComponent<engine::Button>();
  b->AddListener({"Faulty.Click()", [] { throw std::runtime_error("bad byte in a click"); }});
  // Read after sizeDelta is set, so that press and release both land in the middle of the 200 by
  // 200 button.
  const engine::Rect r = button->WorldRect();
  const engine::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
  engine::Engine::Get().PointerDown(centre);
  engine::Engine::Get().PointerUp(centre);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("btnFaulty"), std::string::npos) << logged[0];
  // Added after the click, so two frames must give exactly two updates.
  Counter* counter = Make("counter")->AddComponent<Counter>();
  Frames(2);
  EXPECT_EQ(counter->updates, 2);
}

}  // namespace
