// BSoundPlayer: plays sounds on the process's mixer and waits for them.

#pragma once

#include <string>
#include <vector>

#include "kit/support/SupportDefs.h"

class BSound;

using play_id = int32;

// Plays BSounds on the process's mixer (see kit/media/AudioOutput.h for where the sound goes).
// Only the default format and no callbacks: a player is started, handed sounds, and waited on.
//
// While a sound plays the player holds its own reference to it, so the caller may release
// its reference right after StartPlaying. A player belongs to one thread.
class BSoundPlayer {
public:
  explicit BSoundPlayer(const char* name = nullptr);
  virtual ~BSoundPlayer();
  BSoundPlayer(const BSoundPlayer&) = delete;
  BSoundPlayer& operator=(const BSoundPlayer&) = delete;

  // B_OK when the mixer is open; otherwise nothing this player does has any effect.
  status_t InitCheck() const { return fInitStatus; }
  const char* Name() const { return fName.c_str(); }

  status_t Start();
  // Halts this player's sounds; they count as played.
  void Stop();
  bool IsRunning() const { return fRunning; }

  // 0 (silent) to 1 (full); applies to the sounds playing now and later.
  void SetVolume(float volume);
  float Volume() const { return fVolume; }

  // Plays the sound once, at once (a start time is not supported; `at` is ignored). Returns a
  // play id (> 0), or a negative error: B_NO_INIT without a mixer, B_NOT_ALLOWED before Start,
  // B_BAD_VALUE for a sound that is null or failed its InitCheck.
  play_id StartPlaying(BSound* sound, bigtime_t at = 0);
  status_t StopPlaying(play_id id);
  bool IsPlaying(play_id id);
  // Blocks until the sound has played: B_OK, at once when it has already ended. B_BAD_VALUE at
  // once for an id this player did not hand out.
  status_t WaitForSound(play_id id);

private:
  struct Playing {
    play_id id;
    BSound* sound;  // the player's own reference
  };

  // Lets go of the sounds that have ended.
  void ReleaseFinished();
  bool Owns(play_id id) const;  // handed out by this player and not yet let go of
  bool Issued(play_id id) const;

  std::string fName;
  status_t fInitStatus;
  bool fRunning = false;
  float fVolume = 1.0f;
  std::vector<Playing> fPlaying;
  std::vector<play_id> fIssued;
};
