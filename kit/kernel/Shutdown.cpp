// The shutdown program actually started, and the seam through which tests replace it.

#include "kit/kernel/Shutdown.h"

#include <mutex>

namespace kit {

namespace {

std::mutex gMutex;
std::string gProgram = kShutdownProgram;

}  // namespace

std::string ShutdownProgram()
{
  std::lock_guard<std::mutex> lock(gMutex);
  return gProgram;
}

void SetShutdownProgramForTesting(const std::string& path)
{
  std::lock_guard<std::mutex> lock(gMutex);
  gProgram = path;
}

}  // namespace kit
