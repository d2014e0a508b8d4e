#pragma once

#include <functional>

#include "kit/app/MessageFilter.h"
#include "kit/kernel/OS.h"
#include "kit/support/String.h"
#include "kit/support/SupportDefs.h"

// Turns what the scanner types between two framing keys (the unmapped key PRE_POST_FIX) into one
// BARCODE_ENTERED with the field "barcode". The key strokes of a barcode are swallowed here, so
// no view works during a scan. Only the framing keys tell scanning from typing; the one time rule
// is a minimum gap between two barcode starts, which keeps a doubled framing key from starting a
// second barcode.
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

  bool IsReading() const { return reading; }

private:
  bool reading = false;
  bigtime_t lastStart = 0;
  BString buffer;
  std::function<bigtime_t()> clock;
};
