#pragma once

#include <string>

#include "kit/support/SupportDefs.h"

// The barcode scanner on the headless display: a framing key, the characters, a framing key, all
// struck at once, as fast as a scanner types.
//
// The main window's barcode filter measures keys by the time they were struck (the messages'
// "when"), not by when its thread gets to them: it takes a framing key for a new barcode only at
// least its start gap after the previous start, and gives a barcode up when its next key comes
// later than a scanner pauses. So the scanner notes when it struck each start key and strikes the
// next only once the gap has passed since; a window that is slow under load still sees the keys
// of one scan close together.
class Scanner {
public:
  // The whole scan. Returns once the window has handled the closing key (false on time-out).
  bool Scan(const std::string& barcode);

  // The whole scan without waiting for the till to handle it: for a test whose till is busy (a
  // save waiting for a lock) and that waits for its own states.
  void Strike(const std::string& barcode);

  // The parts of a scan, for a test or benchmark that times them apart: the start key (once the
  // gap has passed; true when the till got it), the characters (a tab as the Tab key, as the
  // scanner types it), the closing key (not waited for). Parts struck further apart than the
  // filter's longest pause are no scan.
  bool Open();
  void Type(const std::string& text);
  void Close();

private:
  void StrikeStart();

  bigtime_t fStartStruck = 0;  // no start yet: any time since boot is past the gap
};
