// TestClock: the kit's real-time clock set by the test, in a fixed central European zone.

#pragma once

#include <optional>
#include <string>

#include "kit/support/SupportDefs.h"

// The real-time clock of the kit, set by the test; local time is a fixed central European zone.
// Only one at a time; the destructor puts the system clock and the zone of before back.
class TestClock {
public:
  explicit TestClock(uint32 start);
  ~TestClock();
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  uint32 Now() const;
  void Set(uint32 seconds);
  void Advance(uint32 seconds);

  // Central European time with its summer rule, spelled out so that no zone database is needed.
  static constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

private:
  std::optional<std::string> fZoneBefore;
};
