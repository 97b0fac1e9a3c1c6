// Fuzz target: the scene loader. Any text either loads as a scene or fails with
// one error line; nothing it holds may crash the loader or the first frames.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/SceneLoader.h"

namespace {

struct Probe : engine::Behaviour {
  engine::GameObject* label = nullptr;
  std::vector<engine::GameObject*> others;
  int count = 0;
  std::string word;
  void Hit() {}
  void Take(int, std::string) {}
};

bool RegisterOnce() {
  engine::Registry::Register<Probe>("Probe")
      .Handler("Hit", &Probe::Hit)
      .Handler("Take", &Probe::Take)
      .Field("label", &Probe::label)
      .Field("others", &Probe::others)
      .Field("count", &Probe::count)
      .Field("word", &Probe::word);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = RegisterOnce();
  (void)registered;
  const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
  if (doc.is_discarded()) return 0;
  engine::SceneLoadResult loaded =
      engine::LoadSceneJson(doc, "fuzz.json", std::filesystem::path(MOTMOT_SOURCE_DIR) / "scenes" / "parts");
  if (!loaded.scene) {
    if (loaded.error.empty() || loaded.error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  engine::Engine::Get().Reset();
  engine::Engine::Get().ActivateScene(std::move(loaded.scene));
  for (int frame = 0; frame < 2; ++frame) engine::Engine::Get().Step(1.0 / 60);
  engine::Engine::Get().Reset();
  return 0;
}
