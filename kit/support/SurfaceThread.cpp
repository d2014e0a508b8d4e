/*
 * Builds the shared worker once, on first call, even with racing callers.
 */
#include "kit/support/SurfaceThread.h"

namespace kit {

WorkThread& SurfaceThread()
{
  static WorkThread* thread = new WorkThread;
  return *thread;
}

}  // namespace kit
