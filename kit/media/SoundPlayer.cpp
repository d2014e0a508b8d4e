// BSoundPlayer's start, stop, volume and the sounds it plays.

#include "kit/media/SoundPlayer.h"

#include <algorithm>

#include "kit/media/AudioOutput.h"
#include "kit/media/Sound.h"

// Starts sounds on the shared mixer and keeps two lists about them. fPlaying holds a sound
// reference for each play until ReleaseFinished finds that the mixer is done with it; fIssued
// keeps the ids for the player's whole life, so stopping or waiting for an ended play still
// succeeds. Ended sounds are let go only inside later calls, not at the moment they end.
BSoundPlayer::BSoundPlayer(const char* name)
  : fName(name != nullptr ? name : "sound player"),
    fInitStatus(kit::audio::EnsureOpen() ? B_OK : B_NO_INIT)
{
}

BSoundPlayer::~BSoundPlayer()
{
  Stop();
  // Stop has already released and erased the plays that ended; this covers those the mixer still
  // reports as playing.
  for (const Playing& playing : fPlaying)
    playing.sound->ReleaseRef();
}

status_t BSoundPlayer::Start()
{
  if (fInitStatus != B_OK)
    return fInitStatus;
  fRunning = true;
  return B_OK;
}

void BSoundPlayer::Stop()
{
  for (const Playing& playing : fPlaying)
    kit::audio::Halt(playing.id);
  ReleaseFinished();
  fRunning = false;
}

void BSoundPlayer::SetVolume(float volume)
{
  fVolume = std::clamp(volume, 0.0f, 1.0f);
  for (const Playing& playing : fPlaying)
    kit::audio::SetVolume(playing.id, fVolume);
}

play_id BSoundPlayer::StartPlaying(BSound* sound, bigtime_t)
{
  if (fInitStatus != B_OK)
    return fInitStatus;
  if (!fRunning)
    return B_NOT_ALLOWED;
  if (sound == nullptr || sound->InitCheck() != B_OK)
    return B_BAD_VALUE;
  ReleaseFinished();
  const play_id id = kit::audio::Play(sound->Chunk(), fVolume);
  if (id < 0)
    return id;
  // The reference is taken only after the mixer accepted the play, so a failed start leaves
  // nothing to release.
  fPlaying.push_back(Playing{id, sound->AcquireRef()});
  fIssued.push_back(id);
  return id;
}

status_t BSoundPlayer::StopPlaying(play_id id)
{
  if (!Issued(id))
    return B_BAD_VALUE;
  kit::audio::Halt(id);
  ReleaseFinished();
  return B_OK;
}

bool BSoundPlayer::IsPlaying(play_id id)
{
  return Owns(id) && kit::audio::IsPlaying(id);
}

status_t BSoundPlayer::WaitForSound(play_id id)
{
  if (!Issued(id))
    return B_BAD_VALUE;
  // Wait can also return at its give-up time; the play is then still listed, and ReleaseFinished
  // keeps its reference.
  if (Owns(id))
    kit::audio::Wait(id);
  ReleaseFinished();
  return B_OK;
}

void BSoundPlayer::ReleaseFinished()
{
  // Each play is asked about once, so one that ends during this pass stays until the next call.
  auto ended = std::stable_partition(fPlaying.begin(), fPlaying.end(),
                                     [](const Playing& playing) { return kit::audio::IsPlaying(playing.id); });
  for (auto it = ended; it != fPlaying.end(); ++it)
    it->sound->ReleaseRef();
  fPlaying.erase(ended, fPlaying.end());
}

bool BSoundPlayer::Owns(play_id id) const
{
  return std::any_of(fPlaying.begin(), fPlaying.end(), [id](const Playing& playing) { return playing.id == id; });
}

bool BSoundPlayer::Issued(play_id id) const
{
  return std::find(fIssued.begin(), fIssued.end(), id) != fIssued.end();
}
