// Where the media kit's sounds go: the sound device, nothing, or the choice made from the display.

#pragma once

#include "kit/support/SupportDefs.h"

namespace kit {

// Where the media kit's sounds go. The mixer is opened once per process, by the first sound or
// sound player; the choice made before that moment holds for the rest of the process.
enum class AudioOutput {
  // The sound device when the open display has one (the SDL display); otherwise Nothing. Tests
  // run without a display or on the headless one, so they never open a real device.
  Automatic,
  // The sound device, through whatever driver SDL picks (SDL's own SDL_AUDIODRIVER applies).
  // Falls back to Nothing when no device can be opened.
  Device,
  // SDL's dummy driver: sounds are decoded and play for their own length into nothing.
  Nothing,
  // No mixer at all: sound players and sounds fail InitCheck, nothing plays.
  Off,
};

void SetAudioOutput(AudioOutput output);
AudioOutput RequestedAudioOutput();

namespace audio {

// The mixer behind BSound and BSoundPlayer. Safe from any thread: SDL_mixer is not, so every
// call into it goes through here.

// Opens the mixer on the first call; true when it is open. The sound device itself is open
// only while sounds play and for a moment after (see SetIdleCloseDelay); it opens again for
// the next sound.
bool EnsureOpen();
// True while the sound device is open.
bool IsDeviceOpen();
// How long the device stays open after the last sound was started, decoded or ended (1 s by
// default: a run of scans reuses it, an idle till has it closed).
void SetIdleCloseDelay(bigtime_t delay);
// The SDL driver in use ("dummy", "pulseaudio", ...), or "" when the mixer is not open.
const char* DriverName();

// A sound decoded for the mixer; what it holds only the mixer's source knows.
struct Chunk;

// Decodes a sound file for the mixer; null when the mixer is not open or the file is no sound.
// The caller owns the chunk and gives it back with FreeChunk.
Chunk* LoadChunk(const char* path);
// The chunk must not be playing any more.
void FreeChunk(Chunk* chunk);

// Plays chunk once on a free channel at volume 0..1. Returns a play id (> 0), or a negative
// error when the mixer is not open or the channel cannot start.
int32 Play(Chunk* chunk, float volume);
// True until the play has ended (or been halted).
bool IsPlaying(int32 play);
// Blocks until the play has ended. A play that does not end by its own length plus a margin
// (a stalled driver) is given up on, so a caller can never hang here.
void Wait(int32 play);
void Halt(int32 play);
void SetVolume(int32 play, float volume);
// Length of a decoded chunk at the mixer's rate; 0 when the mixer is not open.
bigtime_t ChunkDuration(const Chunk* chunk);

}  // namespace audio
}  // namespace kit
