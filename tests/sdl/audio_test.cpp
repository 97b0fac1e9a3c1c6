// The sound device: plays a clip (WAV or Ogg Vorbis) to its end, stops it, maps the
// volume, refuses files it cannot read; with no sound device it stays silent and
// says so once. It sleeps after a tail of silence once nothing plays, and the next
// sound wakes it from its first sample (heard through SDL's disk driver, which
// writes what the device plays to a file).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "SdlTestScenes.h"
#include "engine/Log.h"
#include "platform/sdl/DeviceAudio.h"

namespace {

// A tone as a 16-bit WAV file and the bytes of its samples.
struct Tone {
  engine::AudioClip clip;
  std::vector<Uint8> samples;
};

// `seconds` of a tone at `step` radians a sample, none of its samples silent at the start.
Tone WriteTone(double seconds, int rate, int channels, double step = 0.1254) {
  const std::string name = "tone-" + std::to_string(seconds) + "-" + std::to_string(rate) + "-" + std::to_string(channels) +
                           "-" + std::to_string(step);
  const std::string file = (sdl_test::ScratchDir() / (name + ".wav")).string();
  const int frames = static_cast<int>(rate * seconds), bytes = frames * channels * 2;
  Tone tone{{name, file}, {}};
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      const auto value = static_cast<Uint16>(static_cast<int16_t>(8000 * std::sin(i * step + 1)));
      tone.samples.push_back(static_cast<Uint8>(value & 0xff));
      tone.samples.push_back(static_cast<Uint8>(value >> 8));
    }
  std::ofstream out(file, std::ios::binary);
  auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  put32(36 + bytes);
  out << "WAVEfmt ";
  put32(16), put16(1), put16(static_cast<uint16_t>(channels)), put32(rate), put32(rate * channels * 2),
      put16(static_cast<uint16_t>(channels * 2)), put16(16);
  out << "data";
  put32(bytes);
  out.write(reinterpret_cast<const char*>(tone.samples.data()), bytes);
  return tone;
}

engine::AudioClip WriteTone(double seconds = 1) { return WriteTone(seconds, 22050, 1).clip; }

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

// Tones in the device's own format (44.1 kHz stereo), so the played bytes are the tone's.
Tone DeviceTone(double seconds, double step = 0.1254) { return WriteTone(seconds, 44100, 2, step); }

constexpr std::size_t kBytesPerSecond = 44100 * 2 * 2, kBufferBytes = 1024 * 2 * 2;

// Each test plays into SDL's disk driver, which writes a file from each opening of
// the device (so a closed and reopened device starts the file again).
class SleepingDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "disk", SDL_HINT_OVERRIDE);
  }
  void TearDown() override { SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE); }

  // Whether the device falls asleep within `seconds`.
  static bool SleepsWithin(const platform_sdl::DeviceAudio& audio, double seconds) {
    for (double waited = 0; waited < seconds && audio.IsAwake(); waited += 0.005) SDL_Delay(5);
    return !audio.IsAwake();
  }

  static void WaitForTheEnd(const platform_sdl::DeviceAudio& audio) {
    for (int waited = 0; waited < 5000 && audio.IsPlaying(); waited += 5) SDL_Delay(5);
  }

  // What the device played since it last opened, from its first sound on; checks
  // that the sound came within one buffer of the opening.
  std::vector<Uint8> Heard() const {
    std::ifstream in(output_, std::ios::binary);
    std::vector<Uint8> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto sound = std::find_if(bytes.begin(), bytes.end(), [](Uint8 b) { return b != 0; });
    EXPECT_LE(static_cast<std::size_t>(sound - bytes.begin()), kBufferBytes) << "the sound starts at the first buffer";
    return {sound, bytes.end()};
  }

  static bool StartsWith(const std::vector<Uint8>& heard, const std::vector<Uint8>& sound) {
    return heard.size() >= sound.size() && std::equal(sound.begin(), sound.end(), heard.begin());
  }

  // Bytes of silence after the last sound.
  static std::size_t SilenceAtTheEnd(const std::vector<Uint8>& heard) {
    return static_cast<std::size_t>(std::find_if(heard.rbegin(), heard.rend(), [](Uint8 b) { return b != 0; }) -
                                    heard.rbegin());
  }

  std::string output_ = (sdl_test::ScratchDir() / "heard.raw").string();
};

TEST_F(SleepingDeviceTest, SleepsOnceTheSoundAndItsTailArePlayed) {
  platform_sdl::DeviceAudio audio;
  const Tone tone = DeviceTone(0.1);
  audio.Play(tone.clip, 1);
  ASSERT_TRUE(audio.IsAwake());
  ASSERT_TRUE(SleepsWithin(audio, 5)) << "the device sleeps after the sound";
  const std::vector<Uint8> heard = Heard();
  EXPECT_TRUE(StartsWith(heard, tone.samples)) << "the whole sound is played";
  EXPECT_EQ(heard.size(), tone.samples.size() + SilenceAtTheEnd(heard)) << "nothing but silence follows it";
  EXPECT_GE(SilenceAtTheEnd(heard), platform_sdl::DeviceAudio::kTailSeconds * kBytesPerSecond)
      << "a tail of silence is played before the device sleeps";
  EXPECT_FALSE(audio.IsPlaying());
}

// Opening the device without a sound (as a page does at the player's first gesture)
// lets it sleep too; the sound after it wakes it.
TEST_F(SleepingDeviceTest, ASoundStartedWhileAsleepPlaysFromItsFirstSample) {
  platform_sdl::DeviceAudio audio;
  ASSERT_TRUE(audio.EnsureOpen());
  ASSERT_TRUE(SleepsWithin(audio, 5)) << "an open device with nothing to play sleeps";
  const Tone first = DeviceTone(0.1), second = DeviceTone(0.15, 0.2);
  for (const Tone* tone : {&first, &second}) {
    audio.Play(tone->clip, 1);
    EXPECT_TRUE(audio.IsAwake()) << tone->clip.path;
    ASSERT_TRUE(SleepsWithin(audio, 5)) << tone->clip.path;
    EXPECT_TRUE(StartsWith(Heard(), tone->samples)) << tone->clip.path << " plays from its first sample";
  }
}

// A second sound started while the first plays, or in its tail, replaces it on the
// same opening of the device: the file holds the first's start, then all of the second.
TEST_F(SleepingDeviceTest, OverlappingSoundsKeepTheDeviceAwake) {
  const Tone first = DeviceTone(0.4), second = DeviceTone(0.15, 0.2);
  for (const bool inTheTail : {false, true}) {
    SCOPED_TRACE(inTheTail ? "second sound in the first's tail" : "second sound while the first plays");
    platform_sdl::DeviceAudio audio;
    audio.Play(first.clip, 1);
    if (inTheTail) WaitForTheEnd(audio);
    else SDL_Delay(100);
    ASSERT_TRUE(audio.IsAwake());
    ASSERT_EQ(audio.IsPlaying(), !inTheTail);
    audio.Play(second.clip, 1);
    ASSERT_TRUE(SleepsWithin(audio, 5));
    const std::vector<Uint8> heard = Heard();
    EXPECT_TRUE(StartsWith(heard, std::vector<Uint8>(first.samples.begin(), first.samples.begin() + kBufferBytes)))
        << "the first sound was heard on the same opening";
    const auto end = std::search(heard.begin(), heard.end(), second.samples.begin(), second.samples.end());
    ASSERT_NE(end, heard.end()) << "the second sound is heard whole";
    EXPECT_EQ(static_cast<std::size_t>(heard.end() - end), second.samples.size() + SilenceAtTheEnd(heard));
  }
}

}  // namespace
