// Registry entries of the core behaviours: the sound player and the boot scene's
// cloud-services controller.
#include "core/CoreRegistry.h"

#include "core/CloudRegistry.h"
#include "core/SoundManager.h"
#include "engine/Registry.h"

namespace {

// Register names the class, then each chained call ties a string to a member pointer. Scene files
// refer to these strings, so a name changed here must change there too.
void RegisterSoundManager() {
  engine::Registry::Register<SoundManager>("SoundManager")
      .Handler("PlayWord", &SoundManager::PlayWord)
      .Handler("PlaySystemSound", &SoundManager::PlaySystemSound)
      .Field("audioSource", &SoundManager::audioSource)
      .Field("correctSound", &SoundManager::correctSound)
      .Field("wrongSound", &SoundManager::wrongSound)
      .Field("masteredWordSound", &SoundManager::masteredWordSound)
      .Field("finishSound1", &SoundManager::finishSound1)
      .Field("finishSound2", &SoundManager::finishSound2)
      .Field("tickSound", &SoundManager::tickSound);
}

}  // namespace

// The sound player is registered by the private helper above, the boot controller by its own
// registry file.
void RegisterCoreBehaviours() {
  RegisterSoundManager();
  RegisterCloudBehaviours();
}
