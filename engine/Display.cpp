// Storage of the installed display.
#include "engine/Display.h"

namespace engine {
namespace {
std::unique_ptr<Display>& Storage() {
  static std::unique_ptr<Display> display;
  return display;
}
}  // namespace

Display* GetDisplay() { return Storage().get(); }
void SetDisplay(std::unique_ptr<Display> display) { Storage() = std::move(display); }

}  // namespace engine
