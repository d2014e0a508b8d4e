// Which output the media kit's sounds are to go to, as chosen before the mixer opens.
#include "kit/media/AudioOutput.h"

#include <atomic>

namespace kit {
namespace {

std::atomic<AudioOutput> gRequested{AudioOutput::Automatic};

}  // namespace

void SetAudioOutput(AudioOutput output)
{
  gRequested = output;
}

AudioOutput RequestedAudioOutput()
{
  return gRequested;
}

}  // namespace kit
