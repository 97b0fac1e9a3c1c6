// The boot check: check, fix and check once more, then switch the cloud services
// on or off and load the start screen.
#include "core/CloudServicesManager.h"

#include "core/GlobalsManager.h"
#include "engine/Cloud.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"

namespace {
constexpr const char* kAvailable = "available";
}

CloudServicesManager::CloudServicesManager(const CloudServicesManager& other)
    : engine::Behaviour(other), dependencyStatus(other.dependencyStatus) {}

void CloudServicesManager::Start() {
  Token manager = self_;
  engine::Cloud::Platform().CheckDependencies([manager](const std::string& status) {
    if (status == kAvailable)
      Finish(manager, status);
    else
      FixAndCheckAgain(manager);
  });
}

void CloudServicesManager::LoadScene(std::string sceneName) { engine::LoadScene(sceneName); }

void CloudServicesManager::FixAndCheckAgain(Token manager) {
  engine::Cloud::Platform().FixDependencies([manager] {
    engine::Cloud::Platform().CheckDependencies(
        [manager](const std::string& status) { Finish(manager, status); });
  });
}

// Runs on the main thread: the platform hands its completions over to it.
void CloudServicesManager::Finish(Token manager, const std::string& status) {
  auto self = manager.lock();
  if (self) (*self)->dependencyStatus = status;
  engine::Log("CloudServicesManager: cloud services " + status);
  try {
    ApplyCloudSwitch(status);
  } catch (...) {
    // The boot goes on to the start screen whatever the cloud services do.
  }
  if (self) engine::LoadScene("start");
}

void CloudServicesManager::ApplyCloudSwitch(const std::string& status) {
  if (status == kAvailable) {
    GlobalsManager::useCloudServices = true;
    GlobalsManager::StartPushMessaging();
  } else {
    GlobalsManager::useCloudServices = false;
  }
}

MOTMOT_REGISTER(CloudServicesManager) {
  engine::Registry::Register<CloudServicesManager>("CloudServicesManager")
      .Handler("LoadScene", &CloudServicesManager::LoadScene)
      .Field("dependencyStatus", &CloudServicesManager::dependencyStatus);
}
