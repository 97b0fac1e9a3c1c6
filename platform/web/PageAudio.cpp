// The page's sound (see PageAudio.h).
#include "platform/web/PageAudio.h"

#include <filesystem>

namespace page {
namespace {
// A clip that takes longer to arrive than this is not played late.
constexpr std::chrono::seconds kLongestWait{3};
}  // namespace

void PageAudio::Play(const engine::AudioClip& clip, float volume) {
  waiting_.reset();
  if (engine::Resources::WillArrive(clip.file)) {
    device_.Stop();
    waiting_ = Waiting{clip, volume, std::chrono::steady_clock::now()};
    return;
  }
  device_.Play(clip, volume);
}

void PageAudio::Stop() {
  waiting_.reset();
  device_.Stop();
}

void PageAudio::SetVolume(float volume) {
  if (waiting_) waiting_->volume = volume;
  device_.SetVolume(volume);
}

bool PageAudio::IsPlaying() const { return waiting_.has_value() || device_.IsPlaying(); }

void PageAudio::Unlock() { device_.EnsureOpen(); }

void PageAudio::PlayArrived() {
  if (!waiting_) return;
  if (std::chrono::steady_clock::now() - waiting_->asked > kLongestWait) {
    waiting_.reset();
    return;
  }
  std::error_code ec;
  if (!std::filesystem::exists(waiting_->clip.file, ec)) return;
  Waiting arrived = *waiting_;
  waiting_.reset();
  device_.Play(arrived.clip, arrived.volume);
}

}  // namespace page
