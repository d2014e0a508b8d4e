// Checked preconditions: a rule a header states ("call with the lock held") made a check.
#pragma once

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
[[noreturn]] void PreconditionFailed(const char* rule, const char* file, int line, const char* function);

// Checks `holds` in builds that check preconditions; `rule` says what the caller broke. The
// caller's place comes from the compiler's builtins (both compilers of the tree have them;
// clang 14 cannot build std::source_location with this standard library).
inline void Precondition(bool holds, const char* rule, const char* file = __builtin_FILE(),
                         int line = __builtin_LINE(), const char* function = __builtin_FUNCTION())
{
  if (kCheckPreconditions && !holds)
    PreconditionFailed(rule, file, line, function);
}

}  // namespace kit
