// SDL_mixer audio device (see MixerAudio.h).
#include "platform/sdl/MixerAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace platform_sdl {
namespace {

// Plays clips on a single SDL_mixer channel. Play opens the mixer when first needed, gets the
// chunk from Clip, which loads the file on a cache miss, then sets the volume and starts the
// channel. The cache owns the chunks; Play works with a bare pointer into it.
constexpr int kChannel = 0;

int MixerVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}

}  // namespace

MixerAudio::MixerAudio() = default;

// The device opens on the first sound played, so a game that plays nothing (start-up
// checks, a silent run) never waits for it to open or to drain when it closes.
bool MixerAudio::EnsureOpen() {
  // A failed opening is not tried again, so it is logged once.
  if (tried_) return open_;
  tried_ = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::Log(std::string("sound: no sound device, playing silently (") + SDL_GetError() + ")");
    return false;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    engine::Log(std::string("sound: no sound device, playing silently (") + Mix_GetError() + ")");
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(1);
  open_ = true;
  return true;
}

// The order matters: playback stops first, then the chunks are freed while the mixer is still
// open, and SDL's audio goes last.
MixerAudio::~MixerAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  chunks_.Clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::Clip(const std::string& file) {
  if (auto* cached = chunks_.Find(file)) return cached->get();
  Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
  if (!chunk) {
    engine::Log("sound: cannot load " + file + ": " + Mix_GetError());
    return nullptr;
  }
  // At least 1, so that an empty clip still counts towards the cache's limit.
  std::size_t bytes = std::max<std::size_t>(chunk->alen, 1);
  return chunks_.Insert(file, std::unique_ptr<Mix_Chunk, ChunkFreer>(chunk), bytes).get();
}

void MixerAudio::Play(const engine::AudioClip& clip, float volume) {
  if (clip.empty() || !EnsureOpen()) return;
  Mix_Chunk* chunk = Clip(clip.file);
  if (!chunk) return;
  Mix_Volume(kChannel, MixerVolume(volume));
  // Starting a channel that is busy replaces what it plays; the 0 means no repeats.
  Mix_PlayChannel(kChannel, chunk, 0);
}

void MixerAudio::Stop() {
  if (open_) Mix_HaltChannel(kChannel);
}

void MixerAudio::SetVolume(float volume) {
  if (open_) Mix_Volume(kChannel, MixerVolume(volume));
}

bool MixerAudio::IsPlaying() const { return open_ && Mix_Playing(kChannel) != 0; }

}  // namespace platform_sdl
