// ReplayQueue: input a window filter took out, put back later in the order it came.

#pragma once

#include <cstddef>
#include <deque>
#include <functional>

#include "kit/app/Message.h"
#include "kit/app/MessageFilter.h"
#include "kit/support/SupportDefs.h"

class BHandler;
class BLooper;

// Input messages that a window filter took out of the message stream, to be put back later in
// the order they came, one at a time. Putting back posts the filter's private release message to
// the window; when the filter sees it again, Replace turns it in place into the message in front
// of the queue, aimed where that one was aimed (the window itself, or whichever view has the
// focus by then). So a message put back goes on from the filter that holds it, and never passes
// the filters before it a second time.
//
// Only the front messages made free with Free are put back; the others wait.
class ReplayQueue {
public:
  explicit ReplayQueue(uint32 releaseCode) : fReleaseCode(releaseCode) {}

  // Takes a copy of message, which was on its way to *target in looper.
  void Take(const BMessage& message, BHandler* const* target, const BLooper* looper);

  // Lets the front `count` messages (all with no count) be put back, and starts doing so.
  void Free(BLooper* looper);
  void Free(BLooper* looper, size_t count);
  // The messages not yet put back wait again until the next Free.
  void Stop() { fFree = 0; }

  // For the release message: replaces it by the next free message and dispatches that, or skips.
  bool IsRelease(const BMessage& message) const { return message.what == fReleaseCode; }
  filter_result Replace(BMessage* message, BHandler** target, BLooper* looper);

  // Drops the last `count` messages (none of them free yet), or all of them, unseen by any
  // handler; `dropped` sees each.
  void DropBack(size_t count);
  void Clear(const std::function<void(const BMessage&)>& dropped = {});

  bool Empty() const { return fQueue.empty(); }
  size_t Size() const { return fQueue.size(); }
  size_t FreeCount() const { return fFree; }
  const BMessage& At(size_t index) const { return fQueue[index].message; }

private:
  struct Held {
    BMessage message;
    bool toWindow;  // aimed at the window itself, not at its focus view
  };

  void Post(BLooper* looper);

  uint32 fReleaseCode;
  std::deque<Held> fQueue;
  size_t fFree = 0;     // front messages that may be put back
  bool fPosted = false;  // a release message is on its way to the window
};
