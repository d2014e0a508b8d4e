// BSound's decoding, duration and reference counting.

#include "kit/media/Sound.h"

#include "kit/media/AudioOutput.h"
#include "kit/storage/Entry.h"

// Decodes the file once, in the constructor, and frees the decoded chunk with the last reference;
// a failed load leaves fChunk null, which Duration and the destructor both accept.
BSound::BSound(entry_ref* ref, bool)
{
  if (ref == nullptr || ref->path.empty()) {
    fInitStatus = B_BAD_VALUE;
    return;
  }
  if (!kit::audio::EnsureOpen()) {
    fInitStatus = B_NO_INIT;
    return;
  }
  fChunk = kit::audio::LoadChunk(ref->path.c_str());
  fInitStatus = fChunk != nullptr ? B_OK : B_BAD_VALUE;
}

BSound::~BSound()
{
  kit::audio::FreeChunk(fChunk);
}

bigtime_t BSound::Duration() const
{
  return kit::audio::ChunkDuration(fChunk);
}

BSound* BSound::AcquireRef()
{
  fReferences.fetch_add(1, std::memory_order_relaxed);
  return this;
}

bool BSound::ReleaseRef()
{
  // fetch_sub returns the count before subtracting, so 1 means this call gave up the last
  // reference.
  if (fReferences.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete this;
    return false;
  }
  return true;
}
