// BSound: a sound file decoded for the mixer, reference counted.

#pragma once

#include <atomic>

#include "kit/support/SupportDefs.h"

struct entry_ref;
namespace kit::audio {
struct Chunk;
}

// A sound file, decoded for the mixer. Reference counted: it starts with one reference, which
// its creator gives up with ReleaseRef; a BSoundPlayer holds its own while the sound plays.
// Never delete a BSound directly.
class BSound {
public:
  // The file is always decoded at once; loadIntoMemory is accepted for compatibility. A
  // missing or undecodable file, or no mixer (kit/media/AudioOutput.h), fails InitCheck quietly.
  explicit BSound(entry_ref* ref, bool loadIntoMemory = false);
  BSound(const BSound&) = delete;
  BSound& operator=(const BSound&) = delete;

  status_t InitCheck() const { return fInitStatus; }
  // Length when played; 0 for a sound that failed.
  bigtime_t Duration() const;

  BSound* AcquireRef();
  // Gives up one reference; the last one deletes the sound. True while references remain.
  bool ReleaseRef();

  kit::audio::Chunk* Chunk() const { return fChunk; }

protected:
  virtual ~BSound();

private:
  kit::audio::Chunk* fChunk = nullptr;  // owned
  status_t fInitStatus = B_NO_INIT;
  std::atomic<int32> fReferences{1};
};
