// TradeTimeSource: the sales screen's trade time for the application thread, safe past the window's end.

#pragma once

#include <mutex>

#include "kit/support/SupportDefs.h"

class SellView;

// Lets a thread other than the window's ask the sales screen for its trade time without racing
// the window's end: once the window is gone the answer is the clock time, as for no basket.
class TradeTimeSource {
public:
  explicit TradeTimeSource(SellView* view) : fView(view) {}

  int64 InitTradeTime();
  // Called by the window before its views are destroyed.
  void Detach();

private:
  std::mutex fMutex;
  SellView* fView;
};
