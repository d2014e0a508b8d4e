// Whether the machine has anything to play sound on: a sound card's playback device or a sound server.

#pragma once

#include <string>

namespace kit {

// Where a machine's sound would come from, for deciding whether to open the sound device at
// all: trying it where there is none makes the sound libraries print a page of errors.
struct SoundPlaces {
  std::string deviceDirectory = "/dev/snd";  // ALSA's device nodes
  std::string runtimeDirectory;              // $XDG_RUNTIME_DIR, where sound servers listen
  std::string pulseServer;                   // $PULSE_SERVER
};

// The places of this process: /dev/snd and its environment.
SoundPlaces ThisMachinesSoundPlaces();

// True when there is something to play on: a playback device of a sound card, or a sound
// server (PulseAudio, PipeWire) that a program of this session can reach.
bool HasSoundOutput(const SoundPlaces& places);

}  // namespace kit
