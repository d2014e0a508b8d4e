// The one thread that decodes pictures and rasterises text.

#include "kit/support/SurfaceThread.h"

namespace kit {

WorkThread& SurfaceThread()
{
  static WorkThread* thread = new WorkThread;
  return *thread;
}

}  // namespace kit
