// Sound through SDL_mixer: the scene's one source plays on one mixer channel.
// Clips (OGG or WAV) are decoded once and kept up to a number of bytes, the
// least recently played dropped first. Without a sound device
// the device stays silent: one line in the log, never an error for the player.
#pragma once
#include <memory>
#include <string>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/Audio.h"
#include "platform/sdl/RecentCache.h"

namespace platform_sdl {

class MixerAudio : public engine::AudioDevice {
 public:
  MixerAudio();
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  void Play(const engine::AudioClip& clip, float volume) override;
  void Stop() override;
  void SetVolume(float volume) override;
  bool IsPlaying() const override;
  // Opens the sound device unless that was tried already; whether it is open.
  bool EnsureOpen();
  bool IsOpen() const { return open_; }

  static constexpr std::size_t kCachedClipBytes = 8 << 20;

 private:
  Mix_Chunk* Clip(const std::string& file);

  bool tried_ = false;
  bool open_ = false;
  struct ChunkFreer {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
  };
  // The oldest clip is never the one playing: playing makes a clip the newest.
  RecentCache<std::string, std::unique_ptr<Mix_Chunk, ChunkFreer>> chunks_{kCachedClipBytes};
};

}  // namespace platform_sdl
