// Engine benchmarks: one frame of update with 200 objects and 20 running tween
// sequences, and loading the gallery scene from its file.
#include <benchmark/benchmark.h>

#include "app/Game.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"
#include "engine/Tween.h"

namespace {
// Two benchmarks that do their set-up before the timing loop: one fills a scene, starts long
// tweens on part of it and times Engine::Step, the other builds a scene from its file on every
// pass.
void BuildObjects(engine::Scene& scene, int count) {
  for (int i = 0; i < count; ++i) {
    auto* o = scene.root().AddChild(std::make_unique<engine::GameObject>("obj" + std::to_string(i)));
    o->AddComponent<engine::Image>();
    // Of 200 objects, 50 get a Text and 40 a Button; the 10 at multiples of 20 get both.
    if (i % 4 == 0) o->AddComponent<engine::Text>()->text = "label";
    if (i % 5 == 0) o->AddComponent<engine::Button>();
  }
}

void BM_FrameWith200ObjectsAnd20Tweens(benchmark::State& state) {
  engine::Engine& e = engine::Engine::Get();
  e.Reset();
  engine::SetPrefs(std::make_unique<engine::PrefStore>());
  auto scene = std::make_unique<engine::Scene>("bench");
  BuildObjects(*scene, 200);
  // Taken before the move below, since the tween targets are still looked up through it.
  engine::Scene* s = scene.get();
  e.ActivateScene(std::move(scene));
  std::vector<engine::Sequence> sequences;
  // The targets are obj0, obj10 and so on up to obj190. At 1/60 s a frame, 1e6 s takes 60 million
  // frames, so the tweens outlast the measurement.
  for (int i = 0; i < 20; ++i) {
    engine::GameObject* target = s->Find("obj" + std::to_string(i * 10));
    sequences.push_back(engine::Sequence()
                            .Append(engine::Tweens::MoveAnchorX(target, 500, 1e6f))
                            .Join(engine::Tweens::Fade(target, 0, 1e6f))
                            .SetAutoKill(false));
  }
  for (auto _ : state) e.Step(1.0 / 60);
  state.counters["tweens"] = engine::ActiveTweenCount();
  e.Reset();
}
BENCHMARK(BM_FrameWith200ObjectsAnd20Tweens)->Unit(benchmark::kMicrosecond);

void BM_LoadGalleryScene(benchmark::State& state) {
  RegisterAllBehaviours();
  engine::Resources::SetRoot(MOTMOT_RESOURCES);
  for (auto _ : state) {
    engine::SceneLoadResult r = engine::LoadSceneFile(MOTMOT_SOURCE_DIR "/scenes/gallery.json");
    // SkipWithError does not leave the loop body, so after a failed load the next line still runs,
    // with a null pointer.
    if (!r.scene) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.scene.get());
  }
}
BENCHMARK(BM_LoadGalleryScene)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
