// The program that powers the computer off when the till quits, and the seam tests replace it through.

#pragma once

#include <string>

namespace kit {

// The program that powers the computer off when the till quits with shutdownOnExit set.
inline constexpr const char* kShutdownProgram = "/sbin/poweroff";

// The path actually started; kShutdownProgram unless a test has put a harmless program in its
// place. Every test binary does so before any test runs.
std::string ShutdownProgram();
void SetShutdownProgramForTesting(const std::string& path);

}  // namespace kit
