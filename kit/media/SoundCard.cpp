// Whether the machine has anything to play sound on, seen from the device nodes and sockets.
#include "kit/media/SoundCard.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kit {

SoundPlaces ThisMachinesSoundPlaces()
{
  SoundPlaces places;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
    places.runtimeDirectory = runtime;
  if (const char* server = std::getenv("PULSE_SERVER"))
    places.pulseServer = server;
  return places;
}

bool HasSoundOutput(const SoundPlaces& places)
{
  namespace fs = std::filesystem;
  std::error_code error;
  if (!places.pulseServer.empty())
    return true;
  if (!places.runtimeDirectory.empty()) {
    const fs::path runtime(places.runtimeDirectory);
    if (fs::exists(runtime / "pulse" / "native", error) || fs::exists(runtime / "pipewire-0", error))
      return true;
  }
  // ALSA names a card's playback devices pcmC<card>D<device>p (capture ones end in c).
  for (fs::directory_iterator entry(places.deviceDirectory, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.starts_with("pcmC") && name.ends_with("p"))
      return true;
  }
  return false;
}

}  // namespace kit
