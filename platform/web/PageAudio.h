// The page's sound, played by the browser (Web Audio): a clip is decoded by the
// browser off the page's one thread and played from a buffer, so no frame decodes
// or resamples sound. The audio context starts inside the first click or key press
// of the player, as browsers allow sound to start only then, and a clip asked for
// just before it plays then, so the first word's recording is not lost; a clip
// whose file is still arriving plays when it has come, if nothing else was asked of
// the source meanwhile.
#pragma once
#include <chrono>
#include <optional>

#include "engine/Audio.h"

namespace page {

class PageAudio : public engine::AudioDevice {
 public:
  void Play(const engine::AudioClip& clip, float volume) override;
  void Stop() override;
  void SetVolume(float volume) override;
  bool IsPlaying() const override;
  // Called every frame: plays a clip that has arrived.
  void PlayArrived();

 private:
  struct Waiting {
    engine::AudioClip clip;
    float volume;
    std::chrono::steady_clock::time_point asked;
  };
  std::optional<Waiting> waiting_;
};

}  // namespace page
