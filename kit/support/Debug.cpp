// Diagnostic lines through standard output, flushed in order.

#include "kit/support/Debug.h"

#include <cstdarg>
#include <cstdio>

// Through stdout's FILE and flushed: std::cout (synchronised with stdio, the default) and
// printf lines written elsewhere then come out in the order they were written.
void _debugPrintf(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stdout, format, arguments);
  va_end(arguments);
  std::fflush(stdout);
}
