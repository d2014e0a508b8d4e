// LocalMinutes: the export's local date and time texts, worked out once a minute.

#pragma once

// The local date and time of moments as the export writes them, worked out once a minute.

#include <cstdint>
#include <ctime>
#include <string>

// The export writes a date ("19.12.2005") and a date and time ("19.12.2005 14:5") for every sale
// line; working out the local time costs far more than writing it, and the lines come in time
// order, so the texts are kept for the minute last asked for. A zone changes its offset only on
// a whole minute, so every moment of one minute has the same local minute.
class LocalMinutes {
public:
  struct Minute {
    std::int64_t start = 0;  // the first second of the minute
    int year = 0;            // since 1900
    int dayOfYear = 0;       // 0 to 365
    std::string date;        // 19.12.2005
    std::string dateTime;    // 19.12.2005 14:5
  };

  const Minute& At(std::int64_t seconds);

private:
  Minute fMinute;
  bool fValid = false;
};
