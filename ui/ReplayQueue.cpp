// Input messages a window filter holds back and puts back in order, one at a time.
#include "ui/ReplayQueue.h"

#include <algorithm>

#include "kit/app/Looper.h"

void ReplayQueue::Take(const BMessage& message, BHandler* const* target, const BLooper* looper)
{
  const bool toWindow = target != nullptr && looper != nullptr && *target == looper;
  fQueue.push_back(Held{message, toWindow});
}

void ReplayQueue::Free(BLooper* looper)
{
  Free(looper, fQueue.size());
}

void ReplayQueue::Free(BLooper* looper, size_t count)
{
  // Only ever raises the free count, capped at what is held: with 5 held and 2 free, a count of 1
  // leaves 2 and a count of 9 gives 5.
  fFree = std::max(fFree, std::min(count, fQueue.size()));
  Post(looper);
}

filter_result ReplayQueue::Replace(BMessage* message, BHandler** target, BLooper* looper)
{
  // The release message has arrived, so this is cleared even when nothing gets replaced; otherwise
  // Post would never send another.
  fPosted = false;
  if (fFree == 0 || fQueue.empty() || looper == nullptr || target == nullptr)
    return B_SKIP_MESSAGE;
  Held next = std::move(fQueue.front());
  fQueue.pop_front();
  --fFree;
  *message = next.message;
  *target = next.toWindow ? looper : looper->PreferredHandler();
  if (*target == nullptr)
    *target = looper;
  // The next one comes behind whatever this one posts.
  Post(looper);
  return B_DISPATCH_MESSAGE;
}

void ReplayQueue::DropBack(size_t count)
{
  // Free messages are spared: with 5 held and 3 free, a count of 4 drops 2.
  count = std::min(count, fQueue.size() - std::min(fFree, fQueue.size()));
  fQueue.erase(fQueue.end() - static_cast<std::ptrdiff_t>(count), fQueue.end());
}

void ReplayQueue::Clear(const std::function<void(const BMessage&)>& dropped)
{
  if (dropped)
    for (const Held& held : fQueue)
      dropped(held.message);
  fQueue.clear();
  // A release message still on its way finds nothing free and is skipped by Replace, unless Free
  // has run again.
  fFree = 0;
}

void ReplayQueue::Post(BLooper* looper)
{
  if (fPosted || fFree == 0 || looper == nullptr)
    return;
  if (looper->PostMessage(fReleaseCode, looper) == B_OK)
    fPosted = true;
}
