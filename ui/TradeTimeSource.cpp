// The trade time source's answers, from the sales screen or, once it is gone, the clock.

#include "ui/TradeTimeSource.h"

#include "kit/kernel/OS.h"
#include "ui/SellView.h"

int64 TradeTimeSource::InitTradeTime()
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fView ? fView->InitTradeTime() : int64(real_time_clock());
}

void TradeTimeSource::Detach()
{
  std::lock_guard<std::mutex> lock(fMutex);
  fView = nullptr;
}
