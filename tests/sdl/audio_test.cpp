// The sound device: plays a clip (WAV or Ogg Vorbis) to its end, stops it, maps the
// volume, refuses files it cannot read; with no sound device it stays silent and
// says so once.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "SdlTestScenes.h"
#include "engine/Log.h"
#include "platform/sdl/DeviceAudio.h"

namespace {

// `seconds` of a 440 Hz tone, 16-bit mono WAV.
engine::AudioClip WriteTone(double seconds = 1) {
  // The length is part of the name, as in tone-0.200000.wav, so clips of different lengths don't
  // overwrite each other.
  std::string file = (sdl_test::ScratchDir() / ("tone-" + std::to_string(seconds) + ".wav")).string();
  const int rate = 22050, samples = static_cast<int>(rate * seconds);
  std::ofstream out(file, std::ios::binary);
  auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus 2 per
  // sample, 44136 for one second.
  put32(36 + samples * 2);
  out << "WAVEfmt ";
  // Format chunk: 16 bytes long, PCM, one channel, then the sample rate, bytes per second, bytes
  // per frame and bits per sample.
  put32(16), put16(1), put16(1), put32(rate), put32(rate * 2), put16(2), put16(16);
  out << "data";
  put32(samples * 2);
  // The step per sample is 2π · 440 / 22050, about 0.1254 radians. Going through int16_t keeps the
  // bit pattern of negative samples.
  for (int i = 0; i < samples; ++i) put16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.1254))));
  return {"tone", file};
}

TEST(DeviceAudioTest, PlaysStopsAndSetsTheVolume) {
  // Override priority also beats an SDL_AUDIODRIVER set in the environment, so the test needs no
  // sound hardware.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  platform_sdl::DeviceAudio audio;
  EXPECT_FALSE(audio.IsOpen()) << "the device opens on the first sound";
  audio.Play(WriteTone(), 0.5f);
  ASSERT_TRUE(audio.IsOpen());
  EXPECT_TRUE(audio.IsPlaying());
  EXPECT_EQ(audio.MixVolume(), SDL_MIX_MAXVOLUME / 2);
  // A volume above 1 is held at SDL's maximum, 128, rather than doubled.
  audio.SetVolume(2);
  EXPECT_EQ(audio.MixVolume(), SDL_MIX_MAXVOLUME);
  audio.Stop();
  EXPECT_FALSE(audio.IsPlaying());
  std::ofstream(sdl_test::ScratchDir() / "text.ogg") << "not a sound";
  // Three ways to fail: no path, no file at the path, and a file that holds no sound.
  for (const engine::AudioClip& bad : {engine::AudioClip{"missing", ""},
                                       engine::AudioClip{"absent", (sdl_test::ScratchDir() / "no-such.ogg").string()},
                                       engine::AudioClip{"text", (sdl_test::ScratchDir() / "text.ogg").string()}}) {
    audio.Play(bad, 1);
    EXPECT_FALSE(audio.IsPlaying()) << bad.path;
  }
}

// A clip plays to its end and no further; an Ogg Vorbis clip of the game plays too.
TEST(DeviceAudioTest, AClipStopsPlayingAtItsEnd) {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  platform_sdl::DeviceAudio audio;
  auto playsToItsEnd = [&audio](const engine::AudioClip& clip) {
    audio.Play(clip, 1);
    // Without this check, a clip that never started would pass for one that ended.
    if (!audio.IsPlaying()) return false;
    // Polls every 10 ms for about 3 seconds at most, so a clip that never ends fails the test
    // instead of hanging it.
    for (int waited = 0; waited < 3000 && audio.IsPlaying(); waited += 10) SDL_Delay(10);
    return !audio.IsPlaying();
  };
  EXPECT_TRUE(playsToItsEnd(WriteTone(0.2)));
  const std::string tick = std::string(MOTMOT_RESOURCES) + "/sounds/tick.ogg";
  if (!std::ifstream(tick)) GTEST_SKIP() << "no generated sounds at " << tick;
  EXPECT_TRUE(playsToItsEnd({"sounds/tick", tick}));
}

TEST(DeviceAudioTest, WithoutASoundDeviceStaysSilentAndLogsOneLine) {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
  std::vector<std::string> lines;
  auto previous = engine::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
  {
    // The inner scope destroys the device while the sink still collects, so lines logged on
    // closing count too.
    platform_sdl::DeviceAudio audio;
    audio.Play(WriteTone(), 1);
    audio.Play(WriteTone(), 1);
    EXPECT_FALSE(audio.IsOpen());
    audio.SetVolume(0.3f);
    audio.Stop();
    EXPECT_FALSE(audio.IsPlaying());
  }
  // The sink holds a reference to the local `lines`, so it must be replaced before the test
  // returns.
  engine::SetLogSink(previous);
  // Hints last for the whole process; later tests must not inherit the missing driver.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("silently"), std::string::npos);
}

}  // namespace
