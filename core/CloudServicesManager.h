// Controller of the boot scene: checks that the cloud services can run (fixing
// them once when they cannot), sets the cloud switch, starts push messaging when
// the services are usable and then always moves on to the start screen.
#pragma once
#include <memory>
#include <string>

#include "engine/Behaviour.h"

class CloudServicesManager : public engine::Behaviour {
 public:
  CloudServicesManager() = default;
  // A copy gets its own lifetime token: checks started by the original never reach it.
  CloudServicesManager(const CloudServicesManager& other);
  CloudServicesManager& operator=(const CloudServicesManager&) = delete;

  // The last status the platform's check reported ("available" when usable).
  std::string dependencyStatus;

  void Start() override;
  void LoadScene(std::string sceneName);

 private:
  using Token = std::weak_ptr<CloudServicesManager*>;
  static void FixAndCheckAgain(Token manager);
  static void Finish(Token manager, const std::string& status);
  static void ApplyCloudSwitch(const std::string& status);

  // Expires with this controller, so a check that completes after the boot scene
  // is gone does not touch it.
  std::shared_ptr<CloudServicesManager*> self_ = std::make_shared<CloudServicesManager*>(this);
};
