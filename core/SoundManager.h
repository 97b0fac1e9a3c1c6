// The sound player of a scene: one source (one channel) on which it plays the
// recorded pronunciation of a word and six short system sounds. Every request stops
// what is playing first, so the last request wins.
#pragma once
#include <string>

#include "engine/Audio.h"
#include "engine/Behaviour.h"

class SoundManager : public engine::Behaviour {
 public:
  // Set in the scene.
  engine::AudioSource* audioSource = nullptr;
  engine::AudioClip correctSound;       // 1
  engine::AudioClip wrongSound;         // 2
  engine::AudioClip masteredWordSound;  // 3
  engine::AudioClip finishSound1;       // 4
  engine::AudioClip finishSound2;       // 5
  engine::AudioClip tickSound;          // 6

  // The recording of word `wordID` in `language` ("fr", "sp", ...), at full volume.
  // Tests no switch: callers decide whether a pronunciation plays.
  void PlayWord(std::string language, int wordID);
  // System sound 1 to 6, quietly; heard only while "systemSoundStatus" is stored
  // as 1, but the source is stopped in any case.
  void PlaySystemSound(int soundType);
  // One light haptic pulse, while the vibration switch is on.
  static void Vibrate();

 private:
  const engine::AudioClip& SystemClip(int soundType) const;
};
