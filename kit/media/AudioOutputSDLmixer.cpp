// The process's mixer: opening it once, on its own thread, and playing sounds on its channels
// through SDL_mixer.

#include "kit/media/AudioOutput.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "kit/display/Display.h"
#include "kit/media/SoundCard.h"
#include "kit/support/WorkThread.h"

namespace kit {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kChunkSize = 1024;
constexpr int kFirstMixChannels = 16;
constexpr auto kWaitMargin = std::chrono::seconds(2);

// The mixer's bookkeeping. It is never destroyed: SDL's audio thread may call OnChannelFinished
// until the very end of the process, after static destructors have run.
//
// Every call into SDL and SDL_mixer runs on one mixer thread of the kit's: SDL keeps state per
// calling thread (its error buffer) that it frees only for threads it started, so calls from
// each scan sound's short-lived thread would leave some behind every time.
//
// The sound device is open only while sounds play and for a short while after: an open
// device keeps SDL's audio thread mixing silence, waking the process dozens of times a
// second for the rest of the day. The mixer thread closes it once nothing has played for
// `idleClose` and otherwise sleeps until it is given work; the next sound opens the device
// again. It is opened with a fixed format, so decoded chunks stay valid across reopening.
struct Mixer {
  // Held around every call into SDL_mixer from our threads. SDL_mixer and SDL's audio
  // conversion are not safe for concurrent calls (the first sounds decoded at the same time
  // fail); it also keeps a channel from being reused between finding a play's channel and
  // acting on it. Lock order: sdlMutex, then SDL's audio lock (taken inside Mix_*), then mutex.
  std::mutex sdlMutex;
  bool tried = false;
  std::atomic<bool> open{false};  // the mixer can be used (the device opens on demand)
  std::string driver;
  int64 bytesPerSecond = 0;
  bool dummyDriver = false;   // which driver the device opens on (under sdlMutex)
  bool deviceOpen = false;    // under sdlMutex
  std::atomic<bool> deviceShown{false};  // deviceOpen, for queries without the lock

  // Plays and channels. The only lock OnChannelFinished takes: it runs with SDL's audio lock
  // held, on SDL's audio thread or inside a Mix_* call of ours. Never call into SDL with it.
  std::mutex mutex;
  std::condition_variable finished;
  std::vector<int32> channelPlay;  // play id on each mixer channel, 0 when free
  std::unordered_map<int32, Clock::time_point> playing;  // play id -> when to give up waiting
  int32 nextPlay = 1;
  Clock::time_point lastUse;  // the last sound started, decoded or ended
  Clock::duration idleClose = std::chrono::seconds(1);
};

Mixer& TheMixer()
{
  static Mixer* mixer = new Mixer;
  return *mixer;
}

void OnChannelFinished(int channel)
{
  Mixer& mixer = TheMixer();
  std::lock_guard lock(mixer.mutex);
  if (channel < 0 || size_t(channel) >= mixer.channelPlay.size() || mixer.channelPlay[size_t(channel)] == 0)
    return;
  mixer.playing.erase(mixer.channelPlay[size_t(channel)]);
  mixer.channelPlay[size_t(channel)] = 0;
  mixer.lastUse = Clock::now();
  mixer.finished.notify_all();
}

bool OpenOn(bool dummyDriver)
{
  if (dummyDriver)
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
    return false;
  // No format changes allowed: SDL converts for the device, and chunks decoded for this format
  // stay right however often the device is closed and opened again.
  if (Mix_OpenAudioDevice(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kChunkSize, nullptr, 0) < 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

// Opens the device if it is closed; call with sdlMutex held. The channels and the finish hook
// are set again each time: SDL_mixer forgets its channels when the device closes.
bool OpenDeviceLocked(Mixer& mixer)
{
  if (mixer.deviceOpen)
    return true;
  if (!OpenOn(mixer.dummyDriver))
    return false;
  size_t channels = 0;
  {
    std::lock_guard lock(mixer.mutex);
    channels = std::max<size_t>(mixer.channelPlay.size(), kFirstMixChannels);
    mixer.lastUse = Clock::now();
  }
  const int allocated = Mix_AllocateChannels(int(channels));
  {
    std::lock_guard lock(mixer.mutex);
    mixer.channelPlay.resize(size_t(std::max(allocated, 0)), 0);
  }
  Mix_ChannelFinished(&OnChannelFinished);
  mixer.deviceOpen = true;
  mixer.deviceShown = true;
  return true;
}

// When the device may close: once nothing has been used for idleClose and every play has
// ended or been given up on (a stalled driver does not keep the device open for ever).
Clock::time_point CloseDueLocked(const Mixer& mixer)
{
  Clock::time_point due = mixer.lastUse + mixer.idleClose;
  for (const auto& [play, giveUp] : mixer.playing)
    due = std::max(due, giveUp);
  return due;
}

void CloseDevice(Mixer& mixer)
{
  std::lock_guard sdl(mixer.sdlMutex);
  if (!mixer.deviceOpen)
    return;
  Mix_CloseAudio();  // halts what a stalled driver left playing; OnChannelFinished ends it
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  mixer.deviceOpen = false;
  mixer.deviceShown = false;
}

// The mixer thread's idle hook: closes the device once it is due to close, and otherwise says
// when to look again.
std::optional<Clock::time_point> CloseIfIdle(Mixer& mixer)
{
  if (!mixer.deviceShown)
    return std::nullopt;
  Clock::time_point due;
  {
    std::lock_guard state(mixer.mutex);
    due = CloseDueLocked(mixer);
  }
  if (Clock::now() < due)
    return due;
  CloseDevice(mixer);
  return std::nullopt;
}

WorkThread& MixerThread();

// The device is closed before the process ends: closing joins SDL's audio thread, and a
// process that ended while the idle close was between the two left that thread unjoined.
// A child made by fork has no mixer thread to ask, so only the process that made it closes.
pid_t gMixerProcess = 0;

void CloseAtExit()
{
  if (getpid() == gMixerProcess)
    MixerThread().Run([] { CloseDevice(TheMixer()); });
}

WorkThread& MixerThread()
{
  static WorkThread* thread = [] {
    auto* made = new WorkThread([] { return CloseIfIdle(TheMixer()); });
    gMixerProcess = getpid();
    std::atexit(CloseAtExit);
    return made;
  }();
  return *thread;
}

// Runs work on the mixer thread and returns its result. Callers hold none of the mixer's locks.
template <typename Work>
auto OnMixerThread(Work work) -> decltype(work())
{
  return MixerThread().Run(std::move(work));
}

int VolumeFor(float volume)
{
  return int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

// A free channel reserved for play, or -1 when every channel is busy.
int ReserveChannelLocked(Mixer& mixer, int32 play)
{
  for (size_t c = 0; c < mixer.channelPlay.size(); ++c) {
    if (mixer.channelPlay[c] == 0) {
      mixer.channelPlay[c] = play;
      return int(c);
    }
  }
  return -1;
}

// The play's channel, or -1 once it has ended. Call with sdlMutex held, so that the channel
// is not handed to another play before the caller has acted on it.
int ChannelOf(Mixer& mixer, int32 play)
{
  std::lock_guard lock(mixer.mutex);
  auto found = std::find(mixer.channelPlay.begin(), mixer.channelPlay.end(), play);
  return found == mixer.channelPlay.end() ? -1 : int(found - mixer.channelPlay.begin());
}

// The first opening of the mixer (the mixer thread).
bool OpenMixer(Mixer& mixer)
{
  std::lock_guard sdl(mixer.sdlMutex);
  if (mixer.tried)
    return mixer.open;
  mixer.tried = true;

  AudioOutput output = RequestedAudioOutput();
  if (output == AudioOutput::Automatic) {
    std::shared_ptr<Display> display = Display::Current();
    output = display != nullptr && display->HasAudio() ? AudioOutput::Device : AudioOutput::Nothing;
  }
  if (output == AudioOutput::Off)
    return false;
  // Without a sound card or server the device is not tried: the sound libraries would only
  // print their errors, and the sounds play into nothing just the same. One line says so.
  const bool noSound = output == AudioOutput::Device && !HasSoundOutput(ThisMachinesSoundPlaces());
  mixer.dummyDriver = output == AudioOutput::Nothing || noSound;
  bool opened = OpenDeviceLocked(mixer);
  if (!opened && output == AudioOutput::Device && !noSound) {
    mixer.dummyDriver = true;
    opened = OpenDeviceLocked(mixer);
  }
  if (output == AudioOutput::Device && mixer.dummyDriver)
    std::fprintf(stderr, "no sound card: running without sound\n");
  if (!opened)
    return false;

  const char* driver = SDL_GetCurrentAudioDriver();
  mixer.driver = driver != nullptr ? driver : "";
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) != 0)
    mixer.bytesPerSecond = int64(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
  mixer.open = true;
  return true;
}

}  // namespace

namespace audio {

struct Chunk {
  Mix_Chunk* decoded;  // owned
};

bool EnsureOpen()
{
  Mixer& mixer = TheMixer();
  if (mixer.open)
    return true;
  return OnMixerThread([&mixer] { return OpenMixer(mixer); });
}

bool IsDeviceOpen()
{
  return TheMixer().deviceShown;
}

void SetIdleCloseDelay(bigtime_t delay)
{
  Mixer& mixer = TheMixer();
  {
    std::lock_guard lock(mixer.mutex);
    mixer.idleClose = std::chrono::microseconds(std::max<bigtime_t>(delay, 0));
  }
  mixer.finished.notify_all();
}

const char* DriverName()
{
  Mixer& mixer = TheMixer();
  return mixer.open ? mixer.driver.c_str() : "";
}

Chunk* LoadChunk(const char* path)
{
  if (!EnsureOpen())
    return nullptr;
  Mix_Chunk* decoded = OnMixerThread([path]() -> Mix_Chunk* {
    Mixer& mixer = TheMixer();
    std::lock_guard sdl(mixer.sdlMutex);
    if (!OpenDeviceLocked(mixer))
      return nullptr;
    {
      std::lock_guard lock(mixer.mutex);
      mixer.lastUse = Clock::now();
    }
    // The file is opened and closed here rather than by SDL_mixer, which leaves it open when
    // the contents are no sound it knows.
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    if (file == nullptr)
      return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 0);
    SDL_RWclose(file);
    return chunk;
  });
  return decoded != nullptr ? new Chunk{decoded} : nullptr;
}

void FreeChunk(Chunk* chunk)
{
  if (chunk == nullptr)
    return;
  OnMixerThread([decoded = chunk->decoded] {
    std::lock_guard sdl(TheMixer().sdlMutex);
    Mix_FreeChunk(decoded);
  });
  delete chunk;
}

bigtime_t ChunkDuration(const Chunk* chunk)
{
  Mixer& mixer = TheMixer();
  if (chunk == nullptr || !mixer.open || mixer.bytesPerSecond <= 0)
    return 0;
  return bigtime_t(chunk->decoded->alen) * 1000000 / mixer.bytesPerSecond;
}

namespace {
int32 PlayOnMixerThread(const Chunk* chunk, float volume);
}  // namespace

int32 Play(Chunk* chunk, float volume)
{
  if (chunk == nullptr)
    return B_BAD_VALUE;
  if (!EnsureOpen())
    return B_NO_INIT;
  return OnMixerThread([chunk, volume] { return PlayOnMixerThread(chunk, volume); });
}

namespace {

int32 PlayOnMixerThread(const Chunk* chunk, float volume)
{
  Mixer& mixer = TheMixer();
  const auto giveUp = Clock::now() + std::chrono::microseconds(ChunkDuration(chunk)) + kWaitMargin;

  std::lock_guard sdl(mixer.sdlMutex);
  if (!OpenDeviceLocked(mixer))
    return B_ERROR;
  int32 play = 0;
  int channel = -1;
  size_t count = 0;
  {
    std::lock_guard lock(mixer.mutex);
    play = mixer.nextPlay++;
    channel = ReserveChannelLocked(mixer, play);
    count = mixer.channelPlay.size();
  }
  if (channel < 0) {
    // Every channel is busy: sounds may overlap as much as they like, so add channels.
    const int grown = Mix_AllocateChannels(int(std::max<size_t>(count * 2, kFirstMixChannels)));
    std::lock_guard lock(mixer.mutex);
    mixer.channelPlay.resize(size_t(std::max(grown, 0)), 0);
    channel = ReserveChannelLocked(mixer, play);
    if (channel < 0)
      return B_BUSY;
  }
  {
    std::lock_guard lock(mixer.mutex);
    mixer.playing.emplace(play, giveUp);
    mixer.lastUse = Clock::now();
  }

  Mix_Volume(channel, VolumeFor(volume));
  if (Mix_PlayChannel(channel, chunk->decoded, 0) < 0) {
    std::lock_guard lock(mixer.mutex);
    mixer.playing.erase(play);
    if (mixer.channelPlay[size_t(channel)] == play)
      mixer.channelPlay[size_t(channel)] = 0;
    mixer.finished.notify_all();
    return B_ERROR;
  }
  return play;
}

}  // namespace

bool IsPlaying(int32 play)
{
  Mixer& mixer = TheMixer();
  std::lock_guard lock(mixer.mutex);
  return mixer.playing.count(play) != 0;
}

void Wait(int32 play)
{
  Mixer& mixer = TheMixer();
  std::unique_lock lock(mixer.mutex);
  auto found = mixer.playing.find(play);
  if (found == mixer.playing.end())
    return;
  const Clock::time_point giveUp = found->second;
  mixer.finished.wait_until(lock, giveUp, [&] { return mixer.playing.count(play) == 0; });
}

void Halt(int32 play)
{
  OnMixerThread([play] {
    Mixer& mixer = TheMixer();
    std::lock_guard sdl(mixer.sdlMutex);
    const int channel = ChannelOf(mixer, play);
    if (channel >= 0)
      Mix_HaltChannel(channel);  // runs OnChannelFinished, which ends the play
  });
}

void SetVolume(int32 play, float volume)
{
  OnMixerThread([play, volume] {
    Mixer& mixer = TheMixer();
    std::lock_guard sdl(mixer.sdlMutex);
    const int channel = ChannelOf(mixer, play);
    if (channel >= 0)
      Mix_Volume(channel, VolumeFor(volume));
  });
}

}  // namespace audio
}  // namespace kit
