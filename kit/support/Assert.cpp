// Reporting a broken precondition.
#include "kit/support/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace kit {

void PreconditionFailed(const char* rule, const std::source_location& where)
{
  std::fprintf(stderr, "precondition failed: %s (%s:%u, %s)\n", rule, where.file_name(),
               unsigned(where.line()), where.function_name());
  std::fflush(stderr);
  std::abort();
}

}  // namespace kit
