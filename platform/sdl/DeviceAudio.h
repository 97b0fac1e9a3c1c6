// Sound through SDL's own audio device: the scene's one source plays one clip at a
// time. Clips (OGG Vorbis through libvorbisfile, WAV through SDL) are decoded once
// into the device's format and kept up to a number of bytes, the least recently
// played dropped first. The device opens on the first sound played, so a game that
// plays nothing never waits for it; without a sound device the game stays silent:
// one line in the log, never an error for the player.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/Audio.h"
#include "platform/sdl/RecentCache.h"

namespace platform_sdl {

class DeviceAudio : public engine::AudioDevice {
 public:
  DeviceAudio() = default;
  ~DeviceAudio() override;
  DeviceAudio(const DeviceAudio&) = delete;
  DeviceAudio& operator=(const DeviceAudio&) = delete;

  void Play(const engine::AudioClip& clip, float volume) override;
  void Stop() override;
  void SetVolume(float volume) override;
  bool IsPlaying() const override;
  // Opens the sound device unless that was tried already; whether it is open.
  bool EnsureOpen();
  bool IsOpen() const { return device_ != 0; }
  // The volume the clip is mixed at, 0 to SDL_MIX_MAXVOLUME.
  int MixVolume() const;

  static constexpr std::size_t kCachedClipBytes = 8 << 20;

 private:
  // A decoded clip in the device's format; shared with the audio thread while it plays.
  using Samples = std::shared_ptr<const std::vector<Uint8>>;

  Samples Clip(const std::string& file);
  Samples Decode(const std::string& file);
  static void Feed(void* self, Uint8* stream, int length);

  bool tried_ = false;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  RecentCache<std::string, Samples> clips_{kCachedClipBytes};
  // Read by the audio thread; changed with the device locked.
  Samples playing_;
  std::size_t position_ = 0;
  int volume_ = SDL_MIX_MAXVOLUME;
};

}  // namespace platform_sdl
