// Audio source and the recording device (see Audio.h).
#include "engine/Audio.h"

namespace engine {
namespace {
// Sends playback to one device shared by the process, a recording one until another is set. Each
// source keeps its own clip and volume, but stopping, changing volume and asking whether sound
// plays act on the shared device, so sources affect one another.
std::unique_ptr<AudioDevice>& DeviceStorage() {
  static std::unique_ptr<AudioDevice> device = std::make_unique<RecordingAudioDevice>();
  return device;
}
}  // namespace

void RecordingAudioDevice::Play(const AudioClip& clip, float volume) {
  events.push_back({"play", clip.path, volume});
  // Stays true until Stop or an empty clip, since no time passes for a recorded clip.
  playing_ = !clip.empty();
}

void RecordingAudioDevice::Stop() {
  events.push_back({"stop", "", 0});
  playing_ = false;
}

void RecordingAudioDevice::SetVolume(float volume) { events.push_back({"volume", "", volume}); }

std::vector<std::string> RecordingAudioDevice::PlayedClips() const {
  std::vector<std::string> clips;
  for (const Event& e : events)
    if (e.kind == "play") clips.push_back(e.clip);
  return clips;
}

AudioDevice& Audio() { return *DeviceStorage(); }
// The device must not be null, because Audio() dereferences it.
void SetAudioDevice(std::unique_ptr<AudioDevice> device) { DeviceStorage() = std::move(device); }

void AudioSource::Stop() { Audio().Stop(); }

void AudioSource::SetVolume(float v) {
  volume_ = v;
  Audio().SetVolume(v);
}

void AudioSource::Play() {
  if (clip_.path.empty()) return;
  Audio().Play(clip_, volume_);
}

bool AudioSource::IsPlaying() const { return Audio().IsPlaying(); }

}  // namespace engine
