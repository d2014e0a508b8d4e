// BMessageFilter: a look at each message in the looper's thread before its handler gets it.

#pragma once

#include "kit/support/SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

enum filter_result { B_SKIP_MESSAGE, B_DISPATCH_MESSAGE };
enum message_delivery { B_ANY_DELIVERY, B_DROPPED_DELIVERY, B_PROGRAMMED_DELIVERY };
enum message_source { B_ANY_SOURCE, B_REMOTE_SOURCE, B_LOCAL_SOURCE };

constexpr uint32 B_ANY_WHAT = 0;  // filter constructed without a code sees every message

// Sees a message in the looper's thread before it reaches its handler; may change it in place,
// let it pass (B_DISPATCH_MESSAGE) or drop it (B_SKIP_MESSAGE), and may change *target.
// Every message here is local and programmed, so delivery and source narrow nothing; only the
// code does, for a filter constructed with one.
class BMessageFilter {
public:
  BMessageFilter(message_delivery delivery, message_source source);
  BMessageFilter(message_delivery delivery, message_source source, uint32 what);
  explicit BMessageFilter(uint32 what);
  virtual ~BMessageFilter();
  BMessageFilter(const BMessageFilter&) = delete;
  BMessageFilter& operator=(const BMessageFilter&) = delete;

  virtual filter_result Filter(BMessage* message, BHandler** target);

  // True when this filter wants to see messages with this code.
  bool Accepts(uint32 what) const { return fFiltersAnyCommand || what == fWhat; }
  bool FiltersAnyCommand() const { return fFiltersAnyCommand; }
  uint32 Command() const { return fWhat; }

  BLooper* Looper() const { return fLooper; }

  // --- kit internals ---
  void SetLooper(BLooper* looper) { fLooper = looper; }

private:
  uint32 fWhat = 0;
  bool fFiltersAnyCommand = true;
  BLooper* fLooper = nullptr;
};
