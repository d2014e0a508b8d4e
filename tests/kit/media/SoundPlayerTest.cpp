// Tests of the sound player: playing into nothing, invalid sounds, volume, stopping and many threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "kit/display/HeadlessDisplay.h"
#include "kit/kernel/OS.h"
#include "kit/media/AudioOutput.h"
#include "kit/media/Sound.h"
#include "kit/media/SoundPlayer.h"
#include "kit/storage/Entry.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/Watchdog.h"
#include "tests/support/Timing.h"

using namespace std::chrono_literals;

namespace {

// A mono 16-bit PCM WAV file of a quiet tone.
std::string WavBytes(int milliseconds, int rate = 22050)
{
  // The product is formed in 32 bits before the division, so at 22050 Hz it wraps for lengths
  // above about 194 seconds. 100 ms gives 22050 * 100 / 1000 = 2205 samples, or 4410 data bytes.
  const uint32 samples = uint32(rate) * uint32(milliseconds) / 1000;
  const uint32 dataBytes = samples * 2;
  std::string out;
  // WAV fields are little-endian. Shifting the bytes out one by one keeps the file the same
  // whatever the byte order of the host.
  auto put32 = [&out](uint32 v) {
    for (int i = 0; i < 4; ++i)
      out.push_back(char((v >> (8 * i)) & 0xff));
  };
  auto put16 = [&out](uint16 v) {
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
  };
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data chunk's header make 36, and the samples follow.
  put32(36 + dataBytes);
  out += "WAVEfmt ";
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(uint32(rate));
  // Bytes per second: one channel of two-byte samples, so 22050 Hz gives 44100. The next two
  // fields, 2 bytes per frame and 16 bits per sample, must agree with it.
  put32(uint32(rate) * 2);
  put16(2);
  put16(16);
  out += "data";
  put32(dataBytes);
  for (uint32 i = 0; i < samples; ++i)
    put16(uint16(int16(2000 * std::sin(2 * M_PI * 440 * double(i) / rate))));
  return out;
}

// Tells when it is finally deleted.
class TrackedSound : public BSound {
public:
  // The flag is only borrowed and must outlive the last reference. The destructor is protected, so
  // a test cannot delete the sound itself and has to go through ReleaseRef(). The flag is atomic
  // so that it can be read whichever thread drops the last reference.
  TrackedSound(entry_ref* ref, std::atomic<bool>* gone) : BSound(ref), fGone(gone) {}

protected:
  ~TrackedSound() override { *fGone = true; }

private:
  std::atomic<bool>* fGone;
};

bigtime_t Elapsed(bigtime_t since)
{
  return system_time() - since;
}

// Members are destroyed in reverse order, so the watchdog still stands guard while the scratch
// directory is removed. A wait that never returns therefore ends in the watchdog, not in a hung
// test run.
class SoundPlayerTest : public ::testing::Test {
protected:
  std::string Wav(const char* name, int milliseconds) { return files.WriteFile(name, WavBytes(milliseconds)); }

  Watchdog watchdog{60s, "sound player test"};
  TempDir files;
};

// Tests run without a sound device and on the headless display; both must play into nothing.
class SoundOnHeadlessDisplayTest : public SoundPlayerTest {
protected:
  kit::HeadlessDisplayScope display;
};

TEST_F(SoundOnHeadlessDisplayTest, AValidSoundPlaysIntoNothingAndWaitForSoundReturns)
{
  entry_ref ref(Wav("click.wav", 100).c_str());
  std::atomic<bool> gone{false};
  // The test owns the reference that comes with new. ReleaseRef() answers true while somebody else
  // still holds the sound and false when that was the last reference.
  BSound* sound = new TrackedSound(&ref, &gone);
  ASSERT_EQ(sound->InitCheck(), B_OK);
  // 2205 samples at 22050 Hz last 0.1 s, which is 100000 microseconds; the check allows 5 % either
  // way.
  EXPECT_NEAR(double(sound->Duration()), 100000.0, 5000.0);

  // The scan sound's sequence: start, full volume, play at once, let go, wait.
  BSoundPlayer player;
  ASSERT_EQ(player.InitCheck(), B_OK);
  EXPECT_STREQ(kit::audio::DriverName(), "dummy") << "tests never open a real sound device";
  ASSERT_EQ(player.Start(), B_OK);
  player.SetVolume(1.0f);
  // Taken before StartPlaying() so that the measured time covers the whole sound. The lower bound
  // below is half of its 100000 microseconds.
  const bigtime_t started = system_time();
  const play_id id = player.StartPlaying(sound);
  ASSERT_GT(id, 0);
  EXPECT_TRUE(sound->ReleaseRef()) << "the player holds its own reference while the sound plays";
  EXPECT_FALSE(gone);
  EXPECT_TRUE(player.IsPlaying(id));

  // From here the pointer may no longer be used: the test gave up its reference above, and the
  // player drops the last one when the sound ends.
  EXPECT_EQ(player.WaitForSound(id), B_OK);
  const bigtime_t waited = Elapsed(started);
  EXPECT_GE(waited, 50000) << "the sound plays for its length, into nothing";
  // A wait that gave up (after the sound's length and a margin) leaves the sound playing.
  EXPECT_FALSE(player.IsPlaying(id)) << "the sound ended by itself";
  EXPECT_TRUE(gone) << "the player let go of the sound once it had played";

  // That a sound that has ended is not waited for shows on a long one: see
  // StopAndDestructionEndWhatIsPlaying.
  EXPECT_EQ(player.WaitForSound(id), B_OK) << "a finished sound";
  // An id means something only to the player that issued it. The first player still answers B_OK
  // for its finished sound, while this one has never heard of the id.
  BSoundPlayer other;
  EXPECT_EQ(other.WaitForSound(id), B_BAD_VALUE) << "another player's sound";
}

TEST_F(SoundPlayerTest, WithoutADisplayTheSoundAlsoGoesNowhere)
{
  entry_ref ref(Wav("click.wav", 30).c_str());
  BSound* sound = new BSound(&ref, true);
  ASSERT_EQ(sound->InitCheck(), B_OK);
  BSoundPlayer player("scanSound");
  EXPECT_STREQ(player.Name(), "scanSound");
  ASSERT_EQ(player.Start(), B_OK);
  // A start time of now has to behave like no start time at all. The test's reference is released
  // before the id is checked, so a refused sound is not left behind by the ASSERT.
  const play_id id = player.StartPlaying(sound, system_time());
  sound->ReleaseRef();
  ASSERT_GT(id, 0);
  EXPECT_EQ(player.WaitForSound(id), B_OK);
  EXPECT_STREQ(kit::audio::DriverName(), "dummy");
}

// The file is made by a function because the scratch directory exists only once a test runs, long
// after the parameter list was built. The lambdas capture nothing, which is what lets them convert
// to plain function pointers.
struct BadSound {
  const char* what;
  std::string (*make)(const TempDir&);
};

// GoogleTest finds this by argument lookup. Without it a case would be printed as raw bytes,
// pointer values included.
void PrintTo(const BadSound& c, std::ostream* out)
{
  *out << c.what;
}

// WithParamInterface adds the parameter to a fixture that already derives from Test; TestWithParam
// would bring in a second Test base.
class BadSoundTest : public SoundPlayerTest, public ::testing::WithParamInterface<BadSound> {};

TEST_P(BadSoundTest, FailsInitCheckQuietlyAndIsNotPlayed)
{
  const std::string path = GetParam().make(files);
  entry_ref ref(path.c_str());
  std::atomic<bool> gone{false};
  BSound* sound = new TrackedSound(&ref, &gone);
  EXPECT_NE(sound->InitCheck(), B_OK);
  EXPECT_EQ(sound->Duration(), 0);

  BSoundPlayer player;
  ASSERT_EQ(player.Start(), B_OK);
  // The player is running, so the refusal can only come from the sound. The error is handed back
  // in place of an id, and since it is negative it cannot be mistaken for a real one.
  const play_id id = player.StartPlaying(sound);
  EXPECT_EQ(id, B_BAD_VALUE);
  const bigtime_t started = system_time();
  player.WaitForSound(id);
  // Returns at once; a wait that did not would hang, so the bound leaves room for a loaded machine.
  EXPECT_LT(Elapsed(started), 1000000 * kTimeScale);
  // A refused sound gains no reference from the player, so this release is the last one and
  // deletes it.
  EXPECT_FALSE(sound->ReleaseRef());
  EXPECT_TRUE(gone);
}

// The truncated case keeps 30 of the 44 header bytes: it breaks off inside the bytes-per-second
// field, before the data chunk is even named.
INSTANTIATE_TEST_SUITE_P(
  Files, BadSoundTest,
  ::testing::Values(BadSound{"missing", [](const TempDir& d) { return d.File("klack"); }},
                    BadSound{"garbage", [](const TempDir& d) { return d.WriteFile("klack", "not a sound"); }},
                    BadSound{"empty", [](const TempDir& d) { return d.WriteFile("klack", ""); }},
                    BadSound{"truncated", [](const TempDir& d) { return d.WriteFile("klack", WavBytes(50).substr(0, 30)); }},
                    BadSound{"directory", [](const TempDir& d) { return d.MakeDir("klack"); }},
                    BadSound{"emptyPath", [](const TempDir&) { return std::string(); }}),
  [](const auto& info) { return std::string(info.param.what); });

TEST_F(SoundPlayerTest, ANullReferenceIsNoSound)
{
  BSound* sound = new BSound(nullptr);
  EXPECT_NE(sound->InitCheck(), B_OK);
  EXPECT_FALSE(sound->ReleaseRef());
}

TEST_F(SoundPlayerTest, PlaysOnlyValidSoundsAndOnlyOnceStarted)
{
  entry_ref ref(Wav("click.wav", 20).c_str());
  BSound* sound = new BSound(&ref);
  ASSERT_EQ(sound->InitCheck(), B_OK);
  BSoundPlayer player;
  EXPECT_FALSE(player.IsRunning());
  // Start() has to come first: a valid sound offered earlier is refused, not queued for later. The
  // final ReleaseRef() confirms that the refusal kept no reference.
  EXPECT_EQ(player.StartPlaying(sound), B_NOT_ALLOWED);
  ASSERT_EQ(player.Start(), B_OK);
  EXPECT_EQ(player.StartPlaying(nullptr), B_BAD_VALUE);
  EXPECT_EQ(player.WaitForSound(12345), B_BAD_VALUE);
  EXPECT_FALSE(player.IsPlaying(12345));
  EXPECT_FALSE(sound->ReleaseRef()) << "nothing played, so nothing else held the sound";
}

TEST_F(SoundPlayerTest, VolumeStaysBetweenSilentAndFull)
{
  BSoundPlayer player;
  EXPECT_EQ(player.Volume(), 1.0f);
  // 0.25 is exact in binary, so comparing floats for equality is sound here. Values outside 0 to 1
  // are clamped to the nearer end, not rejected.
  player.SetVolume(0.25f);
  EXPECT_EQ(player.Volume(), 0.25f);
  player.SetVolume(3.0f);
  EXPECT_EQ(player.Volume(), 1.0f);
  player.SetVolume(-1.0f);
  EXPECT_EQ(player.Volume(), 0.0f);
}

TEST_F(SoundPlayerTest, StopAndDestructionEndWhatIsPlaying)
{
  entry_ref ref(Wav("long.wav", 10000).c_str());
  std::atomic<bool> gone{false};
  BSound* sound = new TrackedSound(&ref, &gone);
  ASSERT_EQ(sound->InitCheck(), B_OK);
  const bigtime_t started = system_time();
  {
    BSoundPlayer player;
    ASSERT_EQ(player.Start(), B_OK);
    const play_id first = player.StartPlaying(sound);
    ASSERT_GT(first, 0);
    // Stop() cuts the sound off, yet its id stays known as finished, so the wait below gives B_OK
    // at once and not B_BAD_VALUE. The player can then be started again.
    player.Stop();
    EXPECT_FALSE(player.IsPlaying(first));
    EXPECT_FALSE(player.IsRunning());
    EXPECT_EQ(player.WaitForSound(first), B_OK) << "a sound that has ended is not waited for";

    ASSERT_EQ(player.Start(), B_OK);
    const play_id second = player.StartPlaying(sound);
    ASSERT_GT(second, 0);
    EXPECT_TRUE(player.IsPlaying(second));
    // Now only the player keeps the sound alive, so the closing brace has to both end the playing
    // and drop the last reference.
    EXPECT_TRUE(sound->ReleaseRef());
    EXPECT_FALSE(gone);
  }
  EXPECT_TRUE(gone) << "the player's reference went with it";
  // Far below the sound's ten seconds, and far above what the calls take on a loaded machine.
  EXPECT_LT(Elapsed(started), 5000000) << "the ten-second sound was cut short, not waited for";
}

TEST_F(SoundPlayerTest, SoundsOverlapBeyondTheFirstChannels)
{
  entry_ref ref(Wav("click.wav", 150).c_str());
  BSound* sound = new BSound(&ref);
  ASSERT_EQ(sound->InitCheck(), B_OK);
  BSoundPlayer player;
  ASSERT_EQ(player.Start(), B_OK);
  std::vector<play_id> ids;
  // One sound object is played 40 times over, and every play gets its own id.
  for (int i = 0; i < 40; ++i) {
    const play_id id = player.StartPlaying(sound);
    ASSERT_GT(id, 0) << "sound " << i;
    ids.push_back(id);
  }
  sound->ReleaseRef();
  int playing = 0;
  for (play_id id : ids)
    playing += player.IsPlaying(id);
  // The early sounds may end while the later ones are being started, so not all 40 are expected:
  // on a slow machine up to 23 may be over already.
  EXPECT_GT(playing, 16) << "more sounds at once than the mixer started with";
  for (play_id id : ids)
    EXPECT_EQ(player.WaitForSound(id), B_OK);
  for (play_id id : ids)
    EXPECT_FALSE(player.IsPlaying(id));
}

TEST_F(SoundPlayerTest, ScanSoundsFromManyThreadsAtOnce)
{
  const std::string path = Wav("klack", 40);
  std::atomic<int> played{0};
  std::vector<std::thread> threads;
  // Each round has its own ref, player and sound; the threads share just the path, which they only
  // read, and the atomic counter. 8 threads of 3 rounds make the 24 expected below, and any failed
  // step shows as a lower count.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 3; ++i) {
        entry_ref ref(path.c_str());
        BSoundPlayer player;
        BSound* sound = new BSound(&ref);
        if (sound->InitCheck() == B_OK) {
          player.Start();
          player.SetVolume(1.0f);
          const play_id id = player.StartPlaying(sound);
          sound->ReleaseRef();
          if (id > 0 && player.WaitForSound(id) == B_OK)
            ++played;
        } else {
          sound->ReleaseRef();
        }
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(played, 24);
}

// Linux lists one directory entry per thread of the process here. Each call opens the directory
// afresh, since walking an iterator uses it up.
size_t ThreadCount()
{
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return size_t(std::distance(tasks, std::filesystem::directory_iterator()));
}

// An idle till keeps no sound device open: its audio thread would wake the process for the
// rest of the day. The next sound opens it again and plays in full.
TEST_F(SoundPlayerTest, TheDeviceClosesWhenNothingPlaysAndOpensForTheNextSound)
{
  // 20 ms keeps the test short. The setting belongs to no player and would outlast the test, so
  // one second is set again at the end.
  kit::audio::SetIdleCloseDelay(20000);
  entry_ref ref(Wav("click.wav", 100).c_str());
  BSound* sound = new BSound(&ref);
  ASSERT_EQ(sound->InitCheck(), B_OK);
  BSoundPlayer player;
  ASSERT_EQ(player.Start(), B_OK);
  ASSERT_TRUE(WaitUntil([] { return !kit::audio::IsDeviceOpen(); })) << "after decoding the device closes";
  // The device's own threads have been joined once it counts as closed.
  const size_t idleThreads = ThreadCount();

  // The second round shows that the device also reopens after it was closed behind a played sound.
  // The test holds its own reference throughout, so the same sound serves both rounds.
  for (int round = 0; round < 2; ++round) {
    const bigtime_t started = system_time();
    const play_id id = player.StartPlaying(sound);
    ASSERT_GT(id, 0) << "round " << round;
    EXPECT_TRUE(kit::audio::IsDeviceOpen());
    EXPECT_GT(ThreadCount(), idleThreads) << "the open device has its own thread";
    EXPECT_EQ(player.WaitForSound(id), B_OK);
    EXPECT_GE(Elapsed(started), 50000) << "round " << round << ": the sound played for its length";
    EXPECT_TRUE(WaitUntil([] { return !kit::audio::IsDeviceOpen(); })) << "round " << round;
    // Polled, because threads may take a moment to vanish from the list, and compared with <=
    // since a thread counted in the idle figure may have ended meanwhile.
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= idleThreads; }))
      << "round " << round << ": " << ThreadCount() << " threads, " << idleThreads << " before the sound";
  }
  sound->ReleaseRef();
  kit::audio::SetIdleCloseDelay(1000000);
}

}  // namespace
