// Reporting a broken precondition.
#include "kit/support/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace kit {

// Prints the broken rule and its place, flushing before the abort, which need not flush streams
// itself.
void PreconditionFailed(const char* rule, const char* file, int line, const char* function)
{
  std::fprintf(stderr, "precondition failed: %s (%s:%d, %s)\n", rule, file, line, function);
  std::fflush(stderr);
  std::abort();
}

}  // namespace kit
