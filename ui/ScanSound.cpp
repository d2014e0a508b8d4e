// The scan sound's thread and its start.

#include "ui/ScanSound.h"

#include <cstring>

#include "kit/media/Sound.h"
#include "kit/media/SoundPlayer.h"
#include "kit/storage/Entry.h"

namespace {

constexpr size_t kSoundPathBuffer = 512;

}  // namespace

int32 playsound(void*)
{
  char path[kSoundPathBuffer] = {};
  thread_id sender;
  // Blocks until Start has sent the path; reading one byte less than the zeroed buffer holds keeps
  // the text terminated.
  receive_data(&sender, path, sizeof path - 1);

  BSoundPlayer player;
  BEntry entry(path, true);
  entry_ref ref;
  if (entry.InitCheck() == B_OK && entry.GetRef(&ref) == B_OK) {
    auto* sound = new BSound(&ref, false);
    if (sound->InitCheck() == B_OK) {
      player.Start();
      player.SetVolume(1.0f);
      const play_id id = player.StartPlaying(sound);
      // The player keeps its own reference while the sound plays.
      sound->ReleaseRef();
      // The player is local to this thread, so waiting keeps it alive until the sound has ended.
      if (id > 0)
        player.WaitForSound(id);
    } else {
      sound->ReleaseRef();
    }
  }
  return 0;
}

thread_id ScanSound::Start()
{
  const thread_id thread = spawn_thread(playsound, kThreadName, kPriority, nullptr);
  if (thread < 0)
    return thread;
  // A spawned thread starts suspended, so the path, sent with its terminating zero, already waits
  // when playsound calls receive_data.
  send_data(thread, kDataCode, kPath, std::strlen(kPath) + 1);
  resume_thread(thread);
  return thread;
}
