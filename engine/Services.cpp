// Storage of the installed platform services.
#include "engine/Services.h"

namespace engine {
namespace {
std::unique_ptr<Services>& Storage() {
  static std::unique_ptr<Services> services = std::make_unique<RecordingServices>();
  return services;
}
}  // namespace

Services& PlatformServices() { return *Storage(); }
void SetPlatformServices(std::unique_ptr<Services> services) { Storage() = std::move(services); }

}  // namespace engine
