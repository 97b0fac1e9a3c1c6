// The page's sound (see PageAudio.h); the browser's side is the page script's
// Module.motmotSound.
#include "platform/web/PageAudio.h"

#include <emscripten.h>

#include <filesystem>

#include "engine/Resources.h"

namespace page {
namespace {

// A clip that takes longer to arrive than this is not played late.
constexpr std::chrono::seconds kLongestWait{3};

EM_JS(void, page_sound_play, (const char* file, float volume), {
  Module.motmotSound.play(UTF8ToString(file), volume);
});
EM_JS(void, page_sound_stop, (), { Module.motmotSound.stop(); });
EM_JS(void, page_sound_volume, (float volume), { Module.motmotSound.setVolume(volume); });
EM_JS(int, page_sound_playing, (), { return Module.motmotSound.playing ? 1 : 0; });

}  // namespace

void PageAudio::Play(const engine::AudioClip& clip, float volume) {
  // A new request replaces a clip still waiting for its file, so at most one clip ever waits.
  waiting_.reset();
  if (clip.empty()) return;
  if (engine::Resources::WillArrive(clip.file)) {
    // The new clip starts only later, in PlayArrived; without this the previous sound would play
    // on during the fetch.
    page_sound_stop();
    waiting_ = Waiting{clip, volume, std::chrono::steady_clock::now()};
    return;
  }
  page_sound_play(clip.file.c_str(), volume);
}

void PageAudio::Stop() {
  waiting_.reset();
  page_sound_stop();
}

void PageAudio::SetVolume(float volume) {
  // PlayArrived starts the clip with the volume stored here, so a change made during the wait must
  // reach it too.
  if (waiting_) waiting_->volume = volume;
  page_sound_volume(volume);
}

// A clip still on its way counts as playing, so a caller does not take the wait for the end of the
// sound.
bool PageAudio::IsPlaying() const { return waiting_.has_value() || page_sound_playing() != 0; }

void PageAudio::PlayArrived() {
  if (!waiting_) return;
  if (std::chrono::steady_clock::now() - waiting_->asked > kLongestWait) {
    waiting_.reset();
    return;
  }
  std::error_code ec;
  // Not there yet: waiting_ stays set and the next call looks again, until kLongestWait has
  // passed.
  if (!std::filesystem::exists(waiting_->clip.file, ec)) return;
  Waiting arrived = *waiting_;
  waiting_.reset();
  page_sound_play(arrived.clip.file.c_str(), arrived.volume);
}

}  // namespace page
