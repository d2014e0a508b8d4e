// The scan sound: the thread that plays "klack" once for every barcode, and how it is started.

#pragma once

#include "kit/kernel/OS.h"
#include "kit/support/SupportDefs.h"

// The scan sound's thread: receives a file path with receive_data, plays that sound once and
// returns 0. Without the file or a sound device it ends at once, silently.
int32 playsound(void* data);

// Starts the scan sound for a barcode, in a thread of its own so that the window never waits
// for the sound.
class ScanSound {
public:
  static constexpr const char* kPath = "./klack";
  static constexpr const char* kThreadName = "scanSound";
  static constexpr int32 kPriority = 128;
  static constexpr int32 kDataCode = 63;

  // Spawns playsound's thread (kThreadName, kPriority), hands it kPath and lets it run; does not
  // wait. Returns the thread, or a negative error.
  static thread_id Start();
};
