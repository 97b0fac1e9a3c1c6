// Fuzz target: the script driver's line parser, each line run as a command on a
// small scene with a button, a label and a store kept in memory. A bad line is
// one error line; no line may crash the driver.
#include <cstdint>
#include <sstream>
#include <string>

#include "app/ScriptDriver.h"
#include "engine/Cloud.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "engine/SceneLoader.h"

namespace {

constexpr const char* kScene = R"j({"scene": "fuzz", "objects": [
  {"name": "panel", "size": [800, 600], "children": [
    {"name": "btnGo", "size": [200, 100], "button": {}},
    {"name": "txtLabel", "text": {"text": "caf\u00e9"}},
    {"name": "txtLabel2", "active": false, "text": {"text": "two"}}]},
  {"name": "btnGo", "pos": [400, 0], "size": [200, 100], "button": {}}]})j";

constexpr std::size_t kMostLines = 6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Engine::Get().Reset();
  engine::SetPrefs(std::make_unique<engine::PrefStore>());
  engine::Cloud::Install(nullptr, nullptr, nullptr);
  engine::Engine::Get().ActivateScene(engine::LoadSceneJson(nlohmann::json::parse(kScene), "fuzz.json").scene);
  std::ostringstream out;
  ScriptDriver driver(out);
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  for (std::size_t n = 0; n < kMostLines && std::getline(lines, line); ++n) driver.RunCommand(line);
  return 0;
}
