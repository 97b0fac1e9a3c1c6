// Sound playback. Each scene has one AudioSource (one channel): Stop, volume,
// clip, Play. The source forwards to the AudioDevice of the running backend;
// the headless device records what was asked of it so tests can read it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Resources.h"

namespace engine {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void Play(const AudioClip& clip, float volume) = 0;
  virtual void Stop() = 0;
  virtual void SetVolume(float volume) = 0;
  virtual bool IsPlaying() const = 0;
};

// Records every request; plays nothing. Used headless and in tests.
class RecordingAudioDevice : public AudioDevice {
 public:
  struct Event {
    std::string kind;  // "play", "stop", "volume"
    std::string clip;  // resource path for "play"
    float volume = 0;
  };
  void Play(const AudioClip& clip, float volume) override;
  void Stop() override;
  void SetVolume(float volume) override;
  bool IsPlaying() const override { return playing_; }
  std::vector<Event> events;
  // Paths of the clips played, in order.
  std::vector<std::string> PlayedClips() const;

 private:
  bool playing_ = false;
};

AudioDevice& Audio();
void SetAudioDevice(std::unique_ptr<AudioDevice> device);

class AudioSource {
 public:
  void Stop();
  void SetVolume(float v);
  float volume() const { return volume_; }
  void SetClip(const AudioClip& clip) { clip_ = clip; }
  const AudioClip& clip() const { return clip_; }
  // Starts the clip from its beginning; a source without a clip stays silent.
  void Play();
  bool IsPlaying() const;

 private:
  AudioClip clip_;
  float volume_ = 1.0f;
};

}  // namespace engine
