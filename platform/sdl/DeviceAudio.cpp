// Sound through SDL's audio device (see DeviceAudio.h).
#include "platform/sdl/DeviceAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <vorbis/vorbisfile.h>

#include "engine/Log.h"

namespace platform_sdl {
namespace {

// Loads a clip, converts it to the device's format, caches it and lets SDL's callback mix it into
// the output buffer. Methods called by the game take deviceLock_ first and SDL's device lock
// inside it. The callback runs under SDL's lock and must not take deviceLock_, because a thread
// holding that one may be waiting for the callback to finish. When nothing plays, the callback
// counts silence and then asks for sleep; the next Play or EnsureOpen wakes or reopens the device.
constexpr int kRate = 44100, kChannels = 2, kBufferFrames = 1024;

// Out-of-range volumes are clamped before scaling: 0.5 gives 64 of SDL's 128, and 1.5 gives 128.
int MixLevel(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * SDL_MIX_MAXVOLUME)); }

// Samples as a file holds them: their format, rate and channel count.
struct Pcm {
  std::vector<Uint8> bytes;
  // The default is what DecodeVorbis asks its decoder for; DecodeWav overwrites it with the file's
  // own format.
  SDL_AudioFormat format = AUDIO_S16SYS;
  int rate = 0, channels = 0;
};

// The array type accepts only four-letter literals, whose terminator isn't compared. A file that
// can't be opened or is shorter than four bytes simply doesn't match.
bool StartsWith(const std::string& file, const char (&magic)[5]) {
  char head[4] = {};
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return false;
  const bool read = std::fread(head, 1, 4, in) == 4;
  std::fclose(in);
  return read && std::memcmp(head, magic, 4) == 0;
}

bool DecodeVorbis(const std::string& file, Pcm& pcm) {
  OggVorbis_File vorbis;
  if (ov_fopen(file.c_str(), &vorbis) != 0) {
    SDL_SetError("not a readable Ogg Vorbis file");
    return false;
  }
  // The info belongs to `vorbis`, so the rate and channel count are copied out before ov_clear.
  const vorbis_info* info = ov_info(&vorbis, -1);
  pcm.rate = static_cast<int>(info->rate);
  pcm.channels = info->channels;
  char buffer[16384];
  int section = 0;
  long got = 0;
  const int bigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN;
  // Each call may return less than a full buffer, so only `got` bytes are appended. The arguments
  // 2 and 1 ask for signed two-byte samples; zero means the end of the stream and a negative value
  // an error.
  while ((got = ov_read(&vorbis, buffer, sizeof buffer, bigEndian, 2, 1, &section)) > 0)
    pcm.bytes.insert(pcm.bytes.end(), buffer, buffer + got);
  // Also closes the file that ov_fopen opened.
  ov_clear(&vorbis);
  if (got < 0) SDL_SetError("the Ogg Vorbis stream is damaged");
  return got == 0;
}

bool DecodeWav(const std::string& file, Pcm& pcm) {
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(file.c_str(), &spec, &buffer, &length)) return false;
  // SDL owns the loaded buffer, so the samples are copied before it is freed.
  pcm.bytes.assign(buffer, buffer + length);
  SDL_FreeWAV(buffer);
  pcm.format = spec.format;
  pcm.rate = spec.freq;
  pcm.channels = spec.channels;
  return true;
}

// `pcm` resampled and remixed into the device's format.
bool Convert(const Pcm& pcm, const SDL_AudioSpec& device, std::vector<Uint8>& out) {
  SDL_AudioStream* stream = SDL_NewAudioStream(pcm.format, static_cast<Uint8>(pcm.channels), pcm.rate, device.format,
                                               device.channels, device.freq);
  if (!stream) return false;
  // The flush makes the stream give up the samples it holds back for resampling; without it the
  // end of the clip would be missing from the available size read below.
  bool ok = SDL_AudioStreamPut(stream, pcm.bytes.data(), static_cast<int>(pcm.bytes.size())) == 0 &&
            SDL_AudioStreamFlush(stream) == 0;
  if (ok) {
    out.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)));
    ok = SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size())) == static_cast<int>(out.size());
  }
  SDL_FreeAudioStream(stream);
  return ok;
}

// The desktop closes a sleeping device; the browser pauses it (see DeviceAudio.h).
#ifdef __EMSCRIPTEN__
constexpr bool kCloseToSleep = false;
#else
constexpr bool kCloseToSleep = true;
#endif

void LogNoDevice() { engine::Log(std::string("sound: no sound device, playing silently (") + SDL_GetError() + ")"); }

}  // namespace

bool DeviceAudio::EnsureOpen() {
  std::lock_guard lock(deviceLock_);
  if (!Ready()) return false;
  Wake();
  return true;
}

// With the device lock held: opens the device unless it is open (paused, as SDL opens it).
bool DeviceAudio::Ready() {
  // A paused device is open too, so callers follow up with Wake.
  if (device_) return true;
  // After the first try, a closed device is reopened only if that try worked, which is how a
  // device closed for sleep comes back.
  if (tried_) return available_ && Open();
  tried_ = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogNoDevice();
    return false;
  }
  available_ = Open();
  if (!available_) {
    // Undoes the initialisation here because the destructor does so only when `available_` is set.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  if constexpr (kCloseToSleep) {
    sleepAsked_ = SDL_CreateSemaphore(0);
    // Reached once at most, after the first successful opening. Without a semaphore no thread
    // starts and the device stays open.
    if (sleepAsked_) sleeper_ = std::thread([this] { SleepWhenAsked(); });
  }
  return true;
}

bool DeviceAudio::Open() {
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = kChannels;
  want.samples = kBufferFrames;
  want.callback = Feed;
  want.userdata = this;
  // The final 0 allows SDL no change of format, so `spec_` is the same after each reopening and
  // clips cached earlier still fit.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, 0);
  if (device_ == 0 && !openFailed_) LogNoDevice();
  openFailed_ = device_ == 0;
  return device_ != 0;
}

// With the device lock held: the tail starts again and the audio thread runs.
void DeviceAudio::Wake() {
  SDL_LockAudioDevice(device_);
  silentBytes_ = 0;
  // Withdraws a request already posted: the sleeping thread checks this flag again before it
  // closes anything.
  askedToSleep_ = false;
  SDL_UnlockAudioDevice(device_);
  SDL_PauseAudioDevice(device_, 0);
  asleep_ = false;
}

// The sleeping thread: closes the device each time the audio thread says the tail is
// over, unless a sound started meanwhile.
void DeviceAudio::SleepWhenAsked() {
  while (SDL_SemWait(sleepAsked_) == 0 && !ending_) {
    std::lock_guard lock(deviceLock_);
    if (device_ && TailIsOver()) {
      SDL_CloseAudioDevice(device_);
      // Zero makes Ready open the device again for the next sound.
      device_ = 0;
    }
  }
}

bool DeviceAudio::TailIsOver() const {
  SDL_LockAudioDevice(device_);
  const bool over = !playing_ && askedToSleep_;
  SDL_UnlockAudioDevice(device_);
  return over;
}

DeviceAudio::~DeviceAudio() {
  if (sleeper_.joinable()) {
    // Set before the post, so the woken thread sees it and leaves its loop instead of waiting
    // again.
    ending_ = true;
    SDL_SemPost(sleepAsked_);
    sleeper_.join();
  }
  if (sleepAsked_) SDL_DestroySemaphore(sleepAsked_);
  if (device_) SDL_CloseAudioDevice(device_);
  playing_.reset();
  clips_.Clear();
  if (available_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Mixes the playing clip into the device's buffer, on the audio thread.
void DeviceAudio::Feed(void* self, Uint8* stream, int length) {
  auto& audio = *static_cast<DeviceAudio*>(self);
  // Mixing adds to what the buffer holds, so it must start as silence; this also fills the part
  // after the clip's end.
  std::memset(stream, audio.spec_.silence, static_cast<std::size_t>(length));
  if (!audio.playing_) return audio.CountSilence(length);
  const std::vector<Uint8>& samples = *audio.playing_;
  // A buffer of 1024 stereo 16-bit frames is 4096 bytes; with 1000 bytes of the clip left, 1000
  // are mixed and 3096 stay silent.
  const std::size_t count = std::min(static_cast<std::size_t>(length), samples.size() - audio.position_);
  SDL_MixAudioFormat(stream, samples.data() + audio.position_, audio.spec_.format, static_cast<Uint32>(count),
                     audio.volume_);
  audio.position_ += count;
  if (audio.position_ >= samples.size()) audio.playing_.reset();
}

// On the audio thread: once the tail of silence is fed, the device is put to sleep.
void DeviceAudio::CountSilence(int length) {
  silentBytes_ += static_cast<std::size_t>(length);
  const double bytesPerSecond = spec_.freq * spec_.channels * (SDL_AUDIO_BITSIZE(spec_.format) / 8.0);
  // At 44100 Hz in 16-bit stereo the tail is 44100 bytes, reached in the eleventh buffer of 4096.
  // The flag limits this to one request per tail.
  if (askedToSleep_ || silentBytes_ < kTailSeconds * bytesPerSecond) return;
  askedToSleep_ = true;
  if constexpr (kCloseToSleep) {
    // Only a signal is sent, since closing a device from its own callback would make the audio
    // thread wait for itself.
    SDL_SemPost(sleepAsked_);
  } else {
    SDL_PauseAudioDevice(device_, 1);
    asleep_ = true;
  }
}

// Needs `spec_` filled in, so Ready must have succeeded before. Every failing path leaves its
// reason in SDL's error text, which is logged here.
DeviceAudio::Samples DeviceAudio::Decode(const std::string& file) {
  Pcm pcm;
  const bool decoded = StartsWith(file, "OggS")   ? DecodeVorbis(file, pcm)
                       : StartsWith(file, "RIFF") ? DecodeWav(file, pcm)
                                                  : (SDL_SetError("not an Ogg Vorbis or WAV file"), false);
  auto samples = std::make_shared<std::vector<Uint8>>();
  if (decoded && Convert(pcm, spec_, *samples)) return samples;
  engine::Log("sound: cannot load " + file + ": " + SDL_GetError());
  return nullptr;
}

DeviceAudio::Samples DeviceAudio::Clip(const std::string& file) {
  if (Samples* cached = clips_.Find(file)) return *cached;
  Samples samples = Decode(file);
  // Failures aren't cached, so the file is tried again the next time it is played.
  if (!samples) return nullptr;
  return clips_.Insert(file, samples, std::max<std::size_t>(samples->size(), 1));
}

void DeviceAudio::Play(const engine::AudioClip& clip, float volume) {
  if (clip.empty()) return;
  std::lock_guard lock(deviceLock_);
  if (!Ready()) return;
  Samples samples = Clip(clip.file);
  if (samples) {
    // Samples, position and volume change under one lock, so the callback can't pair a new clip
    // with the old position. If loading failed, a clip already playing goes on.
    SDL_LockAudioDevice(device_);
    playing_ = std::move(samples);
    position_ = 0;
    volume_ = MixLevel(volume);
    SDL_UnlockAudioDevice(device_);
  }
  Wake();
}

// The device isn't paused here; the callback finds no clip, feeds the tail and then asks for
// sleep.
void DeviceAudio::Stop() {
  std::lock_guard lock(deviceLock_);
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  playing_.reset();
  SDL_UnlockAudioDevice(device_);
}

void DeviceAudio::SetVolume(float volume) {
  std::lock_guard lock(deviceLock_);
  if (device_) SDL_LockAudioDevice(device_);
  volume_ = MixLevel(volume);
  if (device_) SDL_UnlockAudioDevice(device_);
}

// Turns false once the last samples are handed to the buffer, slightly before they are heard.
bool DeviceAudio::IsPlaying() const {
  std::lock_guard lock(deviceLock_);
  if (!device_) return false;
  SDL_LockAudioDevice(device_);
  const bool playing = playing_ != nullptr;
  SDL_UnlockAudioDevice(device_);
  return playing;
}

bool DeviceAudio::IsOpen() const {
  std::lock_guard lock(deviceLock_);
  return device_ != 0;
}

bool DeviceAudio::IsAwake() const {
  std::lock_guard lock(deviceLock_);
  return device_ != 0 && !asleep_;
}

int DeviceAudio::MixVolume() const {
  std::lock_guard lock(deviceLock_);
  if (!device_) return volume_;
  SDL_LockAudioDevice(device_);
  const int volume = volume_;
  SDL_UnlockAudioDevice(device_);
  return volume;
}

}  // namespace platform_sdl
