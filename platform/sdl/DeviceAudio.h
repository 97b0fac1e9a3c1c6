// Sound through SDL's own audio device: the scene's one source plays one clip at a
// time. Clips (OGG Vorbis through libvorbisfile, WAV through SDL) are decoded once
// into the device's format and kept up to a number of bytes, the least recently
// played dropped first. The device opens on the first sound played, so a game that
// plays nothing never waits for it; without a sound device the game stays silent:
// one line in the log, never an error for the player.
//
// The device sleeps when nothing plays: once a clip has ended (or was stopped) and a
// tail of silence has been fed, so its end is heard in full, SDL's audio thread,
// which would otherwise wake every buffer to feed silence, is stopped. On the
// desktop a thread of this class closes the device (a paused SDL 2 device keeps
// its thread feeding silence); in the browser, where the callback runs on the
// page's one thread and a reopened device would wait for the player's next
// gesture, the callback pauses it. The next sound wakes the device again and
// plays from its first sample.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
  // Opens (or wakes) the sound device unless there is none; whether it is open.
  // Without a sound device the first try is the only one.
  bool EnsureOpen();
  bool IsOpen() const;
  // Whether SDL's audio thread runs: open and not asleep.
  bool IsAwake() const;
  // The volume the clip is mixed at, 0 to SDL_MIX_MAXVOLUME.
  int MixVolume() const;

  static constexpr std::size_t kCachedClipBytes = 8 << 20;
  // Silence fed after the end of a sound before the device sleeps.
  static constexpr double kTailSeconds = 0.25;

 private:
  // A decoded clip in the device's format; shared with the audio thread while it plays.
  using Samples = std::shared_ptr<const std::vector<Uint8>>;

  Samples Clip(const std::string& file);
  Samples Decode(const std::string& file);
  static void Feed(void* self, Uint8* stream, int length);
  bool Ready();
  bool Open();
  void CountSilence(int length);
  void Wake();
  void SleepWhenAsked();
  bool TailIsOver() const;

  bool tried_ = false;
  bool available_ = false;  // the first opening worked
  bool openFailed_ = false;  // logged once until an opening works again
  // Changed by the caller's thread and the sleeping thread under this lock.
  mutable std::mutex deviceLock_;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  // Closes the device when the audio thread asks (desktop); told to end by `ending_`.
  std::thread sleeper_;
  SDL_sem* sleepAsked_ = nullptr;
  std::atomic<bool> ending_{false};
  bool asleep_ = false;  // paused by the callback (browser)
  RecentCache<std::string, Samples> clips_{kCachedClipBytes};
  // Read by the audio thread; changed with the device locked.
  Samples playing_;
  std::size_t position_ = 0;
  int volume_ = SDL_MIX_MAXVOLUME;
  std::size_t silentBytes_ = 0;  // fed since the last sound ended
  bool askedToSleep_ = false;
};

}  // namespace platform_sdl
