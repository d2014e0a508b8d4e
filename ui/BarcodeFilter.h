// BarcodeFilter: reads barcodes out of the main window's key strokes, so that no scan acts as typing.

#pragma once

#include <memory>

#include "kit/app/MessageFilter.h"
#include "kit/kernel/OS.h"
#include "kit/support/String.h"
#include "kit/support/SupportDefs.h"
#include "ui/ReplayQueue.h"

class Timer;
class TimerClock;

// Reads barcodes out of the key strokes of the main window, so that no scan ever acts as typing.
//
// Framed scans: what the scanner types between two framing keys (the unmapped key PRE_POST_FIX,
// the left Control key) becomes one BARCODE_ENTERED with the field "barcode"; its key strokes
// are swallowed here, so no view works during a scan. The framing key is also an ordinary
// Control key, so a barcode being read is given up, and the key in hand handled as usual, when
// something comes that no scanner sends inside a barcode: a function key, an arrow or another
// cursor key, a key pressed together with Alt or Control (the framing key still held: Ctrl+C),
// the Alt, right Control or Windows key itself. A barcode is also given up when its next key
// comes later than a scanner ever pauses (kLongestPause): a stray press of the framing key then
// swallows nothing for longer than a scan lasts, and the next scan opens a barcode as it should.
// The start gap keeps a doubled framing key from starting a second barcode.
//
// Unframed scans, as a scanner with its factory settings sends them (the characters, then
// Enter): a person cannot strike kBurstKeys characters within kBurstWindow. So printable
// characters typed outside a framed scan are held back here until that is decided: when the
// burst is reached they are a scan (never a count or a removal) and the Enter that ends it
// becomes a BARCODE_ENTERED exactly as a framing key would; a burst that ends otherwise is given
// up. Characters that stay fewer, or are followed by any other key, are typing and go on in the
// order they came, kBurstWindow late at most (a wake-up on the clock puts them back when no
// other key does).
//
// Times of keys are the messages' own "when" (when the key was struck, whatever the window was
// busy with meanwhile), and the clock's for a message without one.
//
// Runs in the main window's thread after MainFilter, which must see every key first, and before
// the held-input filter, which must see the typing that goes on.
class BarcodeFilter : public BMessageFilter {
public:
  // The clock gives microseconds since boot; tests hand in their own.
  explicit BarcodeFilter(std::shared_ptr<TimerClock> clock = nullptr);
  ~BarcodeFilter() override;

  filter_result Filter(BMessage* message, BHandler** target) override;

  // Minimum time from one accepted start key to the next.
  static constexpr bigtime_t kStartGap = 50000;
  // The longest a scanner waits between two keys of one barcode, framing keys included.
  static constexpr bigtime_t kLongestPause = 200000;
  // So many characters within so little time are a scanner's.
  static constexpr int kBurstKeys = 4;
  static constexpr bigtime_t kBurstWindow = 50000;

  // The clock of the wake-ups and of messages without a time; a test hands in one it moves.
  void SetClock(std::shared_ptr<TimerClock> clock);

  bool IsReading() const { return reading || fBurst; }
  // Characters held back until it is known whether they are typing.
  bool HoldsTyping() const { return !fTyped.Empty(); }

private:
  bigtime_t KeyTime(const BMessage& message) const;
  filter_result Framing(BMessage* message, BHandler** target, bigtime_t when);
  filter_result Framed(BMessage* message, BHandler** target, bigtime_t when);
  filter_result Unframed(BMessage* message, BHandler** target, bigtime_t when);
  filter_result Pass(BMessage* message, BHandler** target);
  void GiveUp(const char* why);
  void EndBurst(const char* why);
  // The characters held back are typing: they go on, in order, behind what is put back already.
  void LetTypingGo();

  bool reading = false;
  bigtime_t lastStart = 0;
  bigtime_t lastKey = 0;  // the last key of the barcode being read
  BString buffer;

  ReplayQueue fTyped;
  int fGroup = 0;              // characters at the back of fTyped not yet known to be typing
  bigtime_t fGroupFirst = 0;   // when the first of them was struck
  bigtime_t fGroupEnd = 0;     // clock time from which they count as typing
  bool fBurst = false;         // an unframed scan is being read
  bigtime_t fBurstLast = 0;    // when its last character was struck
  BString fBurstText;
  std::shared_ptr<TimerClock> fClock;
  std::unique_ptr<Timer> fWake;
};
