// The sound player: order of requests on the one source, the stored system-sound
// switch, recording paths, the vibration switch and the registry entry.
#include <filesystem>
#include <fstream>
#include <stdlib.h>

#include "core/SoundManager.h"
#include "core/WordMedia.h"
#include "tests/ScratchFolder.h"
#include "engine/Registry.h"
#include "engine/Resources.h"
#include "tests/core/CoreFixture.h"

// Declared outside the unnamed namespace on purpose. Inside it, these would name different
// functions local to this file, and the link would fail.
void MotmotRegisterSoundManager();
void MotmotRegisterCloudServicesManager();

namespace {

using Event = engine::RecordingAudioDevice::Event;

// The sound player is built by hand here instead of from a scene, so SetUp fills in the fields a
// scene would set. Tests then read the requests that the recording audio device collected in
// audio_.
class SoundTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    sound_.audioSource = &source_;
    // Each clip has its own resource name, the part that shows up in the play events, so a test
    // can tell which one was chosen.
    sound_.correctSound = {"sounds/correct", "correct.wav"};
    sound_.wrongSound = {"sounds/wrong", "wrong.wav"};
    sound_.masteredWordSound = {"sounds/mastered", "mastered.wav"};
    sound_.finishSound1 = {"sounds/finish1", "finish1.wav"};
    sound_.finishSound2 = {"sounds/finish2", "finish2.wav"};
    sound_.tickSound = {"sounds/tick", "tick.wav"};
  }
  // The requests as "stop", "volume 1.000000", "play PATH".
  std::vector<std::string> Requests() const {
    // std::to_string writes six decimals, which is why full volume reads "volume 1.000000".
    std::vector<std::string> out;
    for (const Event& e : audio_->events)
      out.push_back(e.kind == "play" ? "play " + e.clip : e.kind == "volume" ? "volume " + std::to_string(e.volume) : e.kind);
    return out;
  }
  // Declared before sound_, which keeps a pointer to it, so it is destroyed after its user.
  engine::AudioSource source_;
  SoundManager sound_;
};

TEST_F(SoundTest, WordPlaysItsRecordingAtFullVolumeAfterAStop) {
  // Puts an earlier sound on the shared source; the events are then cleared so that only the
  // word's own requests are compared.
  sound_.PlaySystemSound(1);
  audio_->events.clear();
  sound_.PlayWord("fr", 3);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"stop", "volume 1.000000", "play words/soundsfr/3"}));
  EXPECT_FLOAT_EQ(audio_->events.back().volume, 1.0f);
}

TEST_F(SoundTest, RecordingPathPerLanguage) {
  EXPECT_EQ(RecordingPath("en", 17), "words/soundsen/17");
  EXPECT_EQ(RecordingPath("sp", 17), "words/soundssp/17");
  EXPECT_EQ(RecordingPath("ar", 100), "words/soundsar/100");
}

TEST_F(SoundTest, SystemSoundsPlayByCodeAsLoudAsTheWords) {
  const std::vector<std::string> clips = {"sounds/correct", "sounds/wrong",   "sounds/mastered",
                                          "sounds/finish1", "sounds/finish2", "sounds/tick"};
  for (int code = 1; code <= 6; ++code) {
    audio_->events.clear();
    sound_.PlaySystemSound(code);
    // Codes count from 1 and the list from 0, so code 6 must play clips[5], the tick.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"stop", "volume 1.000000", "play " + clips[code - 1]})) << code;
  }
  audio_->events.clear();
  // The stop and the volume are requested before the code is looked up, so an unknown code still
  // silences whatever was playing.
  sound_.PlaySystemSound(7);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"stop", "volume 1.000000"})) << "unknown code plays nothing";
}

TEST_F(SoundTest, SystemSoundsOffStillStopAPronunciation) {
  namespace fs = std::filesystem;
  const fs::path previousRoot = engine::Resources::Root();
  const ScratchFolder scratch("motmot-sound");
  const fs::path& root = scratch.path();
  fs::create_directories(root / "words/soundsfr");
  // The word needs a file under the resource root for the source to report that it is playing;
  // these four bytes are enough here.
  std::ofstream(root / "words/soundsfr/3.wav") << "RIFF";
  engine::Resources::SetRoot(root);
  GlobalsManager::systemSoundStatus = 1;  // the shared field is not what counts
  // The stored value says off while the shared field says on, so the result shows which of the two
  // is used.
  Store().SetInt("systemSoundStatus", 0);
  sound_.PlayWord("fr", 3);
  ASSERT_TRUE(source_.IsPlaying());
  audio_->events.clear();
  sound_.PlaySystemSound(1);
  // With the switch off the stop still happens and only the play request is missing.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"stop", "volume 1.000000"}));
  EXPECT_FALSE(source_.IsPlaying());
  // The root is process-wide, so it is put back for the tests that follow.
  engine::Resources::SetRoot(previousRoot);
}

TEST_F(SoundTest, VibrationFollowsItsSwitch) {
  SoundManager::Vibrate();
  GlobalsManager::vibrationStatus = 0;
  SoundManager::Vibrate();
  // Two calls but one vibration: the first ran with the switch still on, the second after it was
  // set to 0.
  EXPECT_EQ(services_->haptics, 1);
}

TEST_F(SoundTest, RegisteredWithItsSceneFields) {
  MotmotRegisterSoundManager();
  const engine::BehaviourType* type = engine::Registry::Find("SoundManager");
  ASSERT_NE(type, nullptr);
  // Fields are looked up by name, so renaming one in the registration breaks this test.
  for (const char* field : {"audioSource", "correctSound", "wrongSound", "masteredWordSound", "finishSound1",
                            "finishSound2", "tickSound"})
    EXPECT_EQ(type->fields.count(field), 1u) << field;
  EXPECT_EQ(type->fields.at("audioSource").kind, engine::FieldKind::AudioSource);
  EXPECT_EQ(type->fields.at("tickSound").kind, engine::FieldKind::Clip);
  MotmotRegisterCloudServicesManager();
  EXPECT_NE(engine::Registry::Find("CloudServicesManager"), nullptr);
}

}  // namespace
