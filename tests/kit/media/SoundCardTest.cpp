// Whether there is sound to play on, from device nodes and sound-server sockets laid out in a
// scratch directory; and that a machine without any opens no device and says so in one line.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "kit/media/AudioOutput.h"
#include "kit/media/SoundCard.h"
#include "tests/support/TempDir.h"

namespace {

struct PlacesCase {
  const char* name;
  std::vector<std::string> devices;   // files under the device directory
  std::vector<std::string> runtime;   // files under the runtime directory
  const char* pulseServer;
  bool expected;
};

// A case is listed by its name.
void PrintTo(const PlacesCase& c, std::ostream* os)
{
  *os << c.name;
}

class SoundCardTest : public ::testing::TestWithParam<PlacesCase> {};

TEST_P(SoundCardTest, FindsAPlaybackDeviceOrASoundServer)
{
  const PlacesCase& param = GetParam();
  TempDir dir;
  kit::SoundPlaces places;
  places.deviceDirectory = dir.File("snd");
  places.runtimeDirectory = dir.File("run");
  places.pulseServer = param.pulseServer;
  std::filesystem::create_directories(places.deviceDirectory);
  std::filesystem::create_directories(places.runtimeDirectory);
  for (const std::string& name : param.devices)
    dir.WriteFile("snd/" + name, "");
  for (const std::string& name : param.runtime) {
    std::filesystem::create_directories(std::filesystem::path(dir.File("run/" + name)).parent_path());
    dir.WriteFile("run/" + name, "");
  }
  EXPECT_EQ(kit::HasSoundOutput(places), param.expected);
}

INSTANTIATE_TEST_SUITE_P(
  Places, SoundCardTest,
  ::testing::Values(PlacesCase{"Nothing", {}, {}, "", false},
                    PlacesCase{"OnlyControlAndTimer", {"controlC0", "timer", "seq"}, {}, "", false},
                    PlacesCase{"OnlyACaptureDevice", {"controlC0", "pcmC0D0c"}, {}, "", false},
                    PlacesCase{"APlaybackDevice", {"controlC0", "pcmC0D0c", "pcmC0D0p"}, {}, "", true},
                    PlacesCase{"PulseAudioSocket", {}, {"pulse/native"}, "", true},
                    PlacesCase{"PipeWireSocket", {}, {"pipewire-0"}, "", true},
                    PlacesCase{"PulseServerNamed", {}, {}, "tcp:soundbox", true}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(SoundCardMissingTest, TheDeviceIsNotTriedAndOneLineSaysSo)
{
  if (kit::HasSoundOutput(kit::SoundPlaces{}))
    GTEST_SKIP() << "this machine has a sound card";
  TempDir runtime;
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  unsetenv("PULSE_SERVER");
  kit::SetAudioOutput(kit::AudioOutput::Device);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(kit::audio::EnsureOpen());
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, "no sound card: running without sound\n");
  EXPECT_STREQ(kit::audio::DriverName(), "dummy");
}

}  // namespace
