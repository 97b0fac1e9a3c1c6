// The mixer device: plays a clip on its one channel, stops it, maps the volume;
// with no sound device it stays silent and says so once.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <SDL_mixer.h>

#include "SdlTestScenes.h"
#include "engine/Log.h"
#include "platform/sdl/MixerAudio.h"

namespace {

// One second of a 440 Hz tone, 16-bit mono WAV.
engine::AudioClip WriteTone() {
  std::string file = (sdl_test::ScratchDir() / "tone.wav").string();
  const int rate = 22050, samples = rate;
  std::ofstream out(file, std::ios::binary);
  auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  put32(36 + samples * 2);
  out << "WAVEfmt ";
  put32(16), put16(1), put16(1), put32(rate), put32(rate * 2), put16(2), put16(16);
  out << "data";
  put32(samples * 2);
  for (int i = 0; i < samples; ++i) put16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.1254))));
  return {"tone", file};
}

TEST(MixerAudioTest, PlaysStopsAndSetsTheVolume) {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  platform_sdl::MixerAudio audio;
  EXPECT_FALSE(audio.IsOpen()) << "the device opens on the first sound";
  audio.Play(WriteTone(), 0.5f);
  ASSERT_TRUE(audio.IsOpen());
  EXPECT_TRUE(audio.IsPlaying());
  EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2);
  audio.SetVolume(2);
  EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME);
  audio.Stop();
  EXPECT_FALSE(audio.IsPlaying());
  audio.Play({"missing", ""}, 1);
  audio.Play({"broken", (sdl_test::ScratchDir() / "no-such.ogg").string()}, 1);
  EXPECT_FALSE(audio.IsPlaying());
}

TEST(MixerAudioTest, WithoutASoundDeviceStaysSilentAndLogsOneLine) {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
  std::vector<std::string> lines;
  auto previous = engine::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
  {
    platform_sdl::MixerAudio audio;
    audio.Play(WriteTone(), 1);
    audio.Play(WriteTone(), 1);
    EXPECT_FALSE(audio.IsOpen());
    audio.SetVolume(0.3f);
    audio.Stop();
    EXPECT_FALSE(audio.IsPlaying());
  }
  engine::SetLogSink(previous);
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("silently"), std::string::npos);
}

}  // namespace
