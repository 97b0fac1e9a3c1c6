// Registry entries of the cloud-services behaviours.
#include "core/CloudRegistry.h"

#include "core/CloudServicesManager.h"
#include "engine/Registry.h"

// Publishes the boot controller under the string names scene files use, so renaming a C++ member
// must leave those strings unchanged.
void RegisterCloudBehaviours() {
  engine::Registry::Register<CloudServicesManager>("CloudServicesManager")
      .Handler("LoadScene", &CloudServicesManager::LoadScene)
      .Field("dependencyStatus", &CloudServicesManager::dependencyStatus);
}
