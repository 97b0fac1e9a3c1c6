// The page's sound: SDL's audio device (Web Audio), opened inside the first click
// or key press of the player, as browsers allow sound to start only then, so the
// first word's recording is not lost; and a clip whose file is still arriving
// plays when it has come, if nothing else was asked of the source meanwhile.
#pragma once
#include <chrono>
#include <optional>

#include "platform/sdl/DeviceAudio.h"

namespace page {

class PageAudio : public engine::AudioDevice {
 public:
  void Play(const engine::AudioClip& clip, float volume) override;
  void Stop() override;
  void SetVolume(float volume) override;
  bool IsPlaying() const override;
  // The first input of the player: the device opens in its handler.
  void Unlock();
  // Called every frame: plays a clip that has arrived.
  void PlayArrived();

 private:
  struct Waiting {
    engine::AudioClip clip;
    float volume;
    std::chrono::steady_clock::time_point asked;
  };
  platform_sdl::DeviceAudio device_;
  std::optional<Waiting> waiting_;
};

}  // namespace page
