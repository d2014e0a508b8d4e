#pragma once

#include <string>

#include "kit/support/SupportDefs.h"

// The barcode scanner on the headless display: a framing key, the characters, a framing key.
//
// The main window's barcode filter takes a framing key for a new barcode only when it comes at
// least its start gap after the previous start, measured when the window thread handles the key.
// So the scanner waits, after each start key, until the window has handled it, and notes the time
// then: the filter's start lies before that. The next start key goes out once the gap has passed
// since that note, so a window that handles a key late, under load, still sees a whole gap.
class Scanner {
public:
  // The whole scan. Returns once the window has handled the closing key (false on time-out).
  bool Scan(const std::string& barcode);

  // The parts of a scan, for a test or benchmark that times them apart: the start key (once the
  // gap has passed, returning once it has been handled), the characters (a tab as the Tab key,
  // as the scanner types it), the closing key (not waited for).
  bool Open();
  void Type(const std::string& text);
  void Close();

private:
  bigtime_t fStartHandled = 0;  // no start yet: any time since boot is past the gap
};
