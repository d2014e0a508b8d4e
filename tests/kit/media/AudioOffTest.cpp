// Tests of sound with the mixer switched off: players and sounds fail quietly, and the choice holds.

#include <gtest/gtest.h>

#include <string>

#include "kit/kernel/OS.h"
#include "kit/media/AudioOutput.h"
#include "kit/media/Sound.h"
#include "kit/media/SoundPlayer.h"
#include "kit/storage/Entry.h"
#include "tests/support/TempDir.h"

namespace {

// With the mixer switched off before the first sound, nothing opens and nothing plays, but
// every call still returns at once.
class AudioOffTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { kit::SetAudioOutput(kit::AudioOutput::Off); }
};

TEST_F(AudioOffTest, PlayersAndSoundsFailQuietly)
{
  EXPECT_EQ(kit::RequestedAudioOutput(), kit::AudioOutput::Off);
  TempDir files;
  // A well-formed header is enough: without a mixer nothing is decoded.
  entry_ref ref(files.WriteFile("klack", std::string("RIFF\x24\0\0\0WAVE", 12)).c_str());
  BSound* sound = new BSound(&ref);
  EXPECT_NE(sound->InitCheck(), B_OK);

  BSoundPlayer player;
  EXPECT_EQ(player.InitCheck(), B_NO_INIT);
  EXPECT_EQ(player.Start(), B_NO_INIT);
  player.SetVolume(1.0f);
  const play_id id = player.StartPlaying(sound);
  EXPECT_LT(id, 0);
  const bigtime_t started = system_time();
  player.WaitForSound(id);
  // Returns at once; a wait that did not would hang, so the bound leaves room for a loaded machine.
  EXPECT_LT(system_time() - started, 1000000);
  EXPECT_FALSE(sound->ReleaseRef());
  EXPECT_STREQ(kit::audio::DriverName(), "");
}

TEST_F(AudioOffTest, TheChoiceHoldsForTheProcess)
{
  BSoundPlayer first;
  kit::SetAudioOutput(kit::AudioOutput::Nothing);
  BSoundPlayer second;
  EXPECT_EQ(first.InitCheck(), B_NO_INIT);
  EXPECT_EQ(second.InitCheck(), B_NO_INIT) << "the mixer is opened, or not, once per process";
  kit::SetAudioOutput(kit::AudioOutput::Off);
}

}  // namespace
