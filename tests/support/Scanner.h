// The barcode scanner on the headless display: framing keys and characters struck at scanner speed.

#pragma once

#include <string>

#include "kit/support/SupportDefs.h"

// The barcode scanner on the headless display: a framing key, the characters, a framing key,
// struck as fast as a scanner types (perKey apart).
//
// The main window's barcode filter times keys by when they were struck (the messages' "when"),
// not by when its thread gets to them: it takes a framing key for a new barcode only at least
// its start gap after the previous start, and gives a barcode up when its next key comes later
// than a scanner pauses. So the scanner stamps its keys itself: each start at least the gap after
// the last, never before the present time, and the keys of one scan perKey apart, however long
// the test takes between the parts. A till slow under load still sees one scan.
class Scanner {
public:
  explicit Scanner(bigtime_t perKey = 1) : fPerKey(perKey) {}

  // The whole scan. Returns once the window has handled the closing key (false on time-out).
  bool Scan(const std::string& barcode);
  // The whole scan without waiting for the till to handle it: for a test whose till is busy (a
  // save waiting for a lock) and that waits for its own states.
  void Strike(const std::string& barcode);
  // A scanner with its factory settings: the characters, then Enter (or nothing), no framing
  // keys. Not waited for.
  enum class Ending { kEnter, kNone };
  void Burst(const std::string& text, Ending ending);

  // The parts of a scan, for a test or benchmark that sends them apart: the start key (true once
  // the till has handled it), the characters (a tab as the Tab key, as the scanner types it),
  // the closing key (not waited for).
  bool Open();
  void Type(const std::string& text);
  void Close();

private:
  void StrikeStart();
  bigtime_t Next() { return fNow += fPerKey; }

  bigtime_t fPerKey;
  bigtime_t fLastStart = 0;  // no start yet: any time since boot is past the gap
  bigtime_t fNow = 0;        // when the last key was struck
};
