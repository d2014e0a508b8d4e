#pragma once

#include <functional>

#include "kit/app/MessageFilter.h"
#include "kit/kernel/OS.h"
#include "kit/support/String.h"
#include "kit/support/SupportDefs.h"

// Turns what the scanner types between two framing keys (the unmapped key PRE_POST_FIX, the left
// Control key) into one BARCODE_ENTERED with the field "barcode". The key strokes of a barcode
// are swallowed here, so no view works during a scan.
//
// The framing key is also an ordinary Control key, so a barcode being read is given up, and the
// key in hand handled as usual, when something comes that no scanner sends inside a barcode: a
// function key, an arrow or another cursor key, a key pressed together with Alt or Control (the
// framing key still held: Ctrl+C), the Alt, right Control or Windows key itself. A
// barcode is also given up when its next key comes later than a scanner ever pauses
// (kLongestPause): a stray press of the framing key then swallows nothing for longer than a scan
// lasts, and the next scan's framing key opens a barcode as it should.
//
// Times are the key messages' own "when" (when the key was struck, whatever the window was busy
// with meanwhile), and the clock's for a message without one. The start gap keeps a doubled
// framing key from starting a second barcode.
//
// Runs in the main window's thread after MainFilter, which must see every key first.
class BarcodeFilter : public BMessageFilter {
public:
  // The clock gives microseconds since boot; tests hand in their own.
  explicit BarcodeFilter(std::function<bigtime_t()> clock = system_time);
  ~BarcodeFilter() override;

  filter_result Filter(BMessage* message, BHandler** target) override;

  // Minimum time from one accepted start key to the next.
  static constexpr bigtime_t kStartGap = 50000;
  // The longest a scanner waits between two keys of one barcode, framing keys included.
  static constexpr bigtime_t kLongestPause = 200000;

  bool IsReading() const { return reading; }

private:
  bigtime_t KeyTime(const BMessage& message) const;
  filter_result Framing(BMessage* message, bigtime_t when);
  void GiveUp(const char* why);

  bool reading = false;
  bigtime_t lastStart = 0;
  bigtime_t lastKey = 0;  // the last key of the barcode being read
  BString buffer;
  std::function<bigtime_t()> clock;
};
