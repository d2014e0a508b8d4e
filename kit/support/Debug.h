// Diagnostic lines to standard output, flushed at once.

#pragma once

// printf-style diagnostic line to standard output, flushed at once so that it interleaves in
// order with everything else the program writes there.
void _debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
