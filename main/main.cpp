// The till's program: the termination watch, the display opening beside start-up, and RunTill.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/display/Display.h"
#include "main/Program.h"
#include "main/TerminationWatch.h"

int main()
{
  // Before any other thread, so that every thread leaves SIGTERM to it.
  TerminationWatch termination;
  // The display opens on a thread of its own while the till reads its data; the first window
  // waits for it.
  kit::DisplayOpeningSDL display;
  bool reported = false;
  const int status = RunTill({}, [&display, &reported] {
    std::string error;
    if (display.Wait(&error))
      return true;
    if (!reported)
      std::fprintf(stderr, "ladora: the display cannot be opened: %s\n", error.c_str());
    reported = true;
    return false;
  }, &termination);
  kit::CloseDisplay();
  return status;
}
