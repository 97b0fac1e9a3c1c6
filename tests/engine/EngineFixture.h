// A fresh engine with an empty scene and the fixed 1/60 s clock, for engine tests.
#pragma once
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "engine/SceneLoader.h"
#include "engine/Tween.h"

class EngineTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::SetPrefs(std::make_unique<engine::PrefStore>());
  }
  void TearDown() override { engine::Engine::Get().Reset(); }

  // Loads a scene from JSON text; fails the test with the loader's message when it does not load.
  engine::Scene* Load(const std::string& text) {
    engine::SceneLoadResult r = engine::LoadSceneJson(nlohmann::json::parse(text), "test.json");
    EXPECT_EQ(r.error, "");
    if (!r.scene) return nullptr;
    scene_ = r.scene.get();
    engine::Engine::Get().ActivateScene(std::move(r.scene));
    return scene_;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Step(kFrame);
  }

  engine::GameObject* Make(const std::string& name, engine::GameObject* parent = nullptr) {
    auto* p = parent ? parent : &scene_->root();
    return p->AddChild(std::make_unique<engine::GameObject>(name));
  }

  // An empty scene, active.
  engine::Scene* Empty() { return Load(R"({"scene": "empty"})"); }

  engine::Scene* scene_ = nullptr;
};
