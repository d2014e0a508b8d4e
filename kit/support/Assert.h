// Checked preconditions: a rule a header states ("call with the lock held") made a check.
#pragma once

#include <source_location>

namespace kit {

// Whether this build checks preconditions: debug and sanitizer builds do, an optimised one for a
// shop does not, so that a broken rule there is not turned into a stopped till.
#ifdef NDEBUG
inline constexpr bool kCheckPreconditions = false;
#else
inline constexpr bool kCheckPreconditions = true;
#endif

// Writes "precondition failed: <rule>" with the caller's place to standard error and aborts, so
// that a test under a sanitizer stops at the broken rule with its stack.
[[noreturn]] void PreconditionFailed(const char* rule, const std::source_location& where);

// Checks `holds` in builds that check preconditions; `rule` says what the caller broke.
inline void Precondition(bool holds, const char* rule,
                         const std::source_location& where = std::source_location::current())
{
  if (kCheckPreconditions && !holds)
    PreconditionFailed(rule, where);
}

}  // namespace kit
