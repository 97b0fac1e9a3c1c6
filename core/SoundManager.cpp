// Word recordings and system sounds on the scene's one source, and the vibration pulse.
#include "core/SoundManager.h"

#include "core/GlobalsManager.h"
#include "core/WordMedia.h"
#include "engine/Registry.h"
#include "engine/Resources.h"
#include "engine/Services.h"

namespace {
// The asset build brings the recordings and the system sounds to one loudness, so
// both play at full volume and a chime is as loud as a word.
constexpr float kWordVolume = 1.0f;
constexpr float kSystemVolume = 1.0f;
}  // namespace

void SoundManager::PlayWord(std::string language, int wordID) {
  if (!audioSource) return;
  audioSource->Stop();
  audioSource->SetVolume(kWordVolume);
  audioSource->SetClip(WordRecording(language, wordID));
  audioSource->Play();
}

void SoundManager::PlaySystemSound(int soundType) {
  if (!audioSource) return;
  audioSource->Stop();
  audioSource->SetVolume(kSystemVolume);
  audioSource->SetClip(SystemClip(soundType));
  if (GlobalsManager::prefsSystemSoundStatus.Read() == 1) audioSource->Play();
}

void SoundManager::Vibrate() {
  if (GlobalsManager::vibrationStatus == 1) engine::PlatformServices().HapticLight();
}

const engine::AudioClip& SoundManager::SystemClip(int soundType) const {
  static const engine::AudioClip kNoClip;
  switch (soundType) {
    case 1: return correctSound;
    case 2: return wrongSound;
    case 3: return masteredWordSound;
    case 4: return finishSound1;
    case 5: return finishSound2;
    case 6: return tickSound;
    default: return kNoClip;
  }
}

MOTMOT_REGISTER(SoundManager) {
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
