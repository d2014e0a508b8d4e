// The message log, its filtering by code, and the looper that fills it.

#include "tests/support/RecordingLooper.h"

#include <algorithm>

// Messages come from the looper's thread through MessageReceived into Add, which appends a copy
// and wakes the waiting threads. One mutex guards the list, and readers get copies, so a result
// stays usable while more messages arrive. Clear wakes nobody, as a shorter list cannot fulfil a
// wait.
void MessageLog::Add(const BMessage& message)
{
  {
    std::lock_guard<std::mutex> lock(fMutex);
    fMessages.push_back(message);
  }
  fChanged.notify_all();
}

void MessageLog::Clear()
{
  std::lock_guard<std::mutex> lock(fMutex);
  fMessages.clear();
}

size_t MessageLog::Count() const
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fMessages.size();
}

std::vector<BMessage> MessageLog::Messages() const
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fMessages;
}

std::vector<uint32> MessageLog::Codes() const
{
  std::lock_guard<std::mutex> lock(fMutex);
  std::vector<uint32> codes;
  codes.reserve(fMessages.size());
  for (const BMessage& message : fMessages)
    codes.push_back(message.what);
  return codes;
}

namespace {

// Takes no lock itself: both callers pass the live fMessages and hold fMutex meanwhile.
std::vector<BMessage> Filtered(const std::vector<BMessage>& messages, uint32 what)
{
  std::vector<BMessage> found;
  for (const BMessage& message : messages)
    if (message.what == what)
      found.push_back(message);
  return found;
}

}  // namespace

std::vector<BMessage> MessageLog::WithCode(uint32 what) const
{
  std::lock_guard<std::mutex> lock(fMutex);
  return Filtered(fMessages, what);
}

bool MessageLog::WaitForCount(size_t count, std::chrono::milliseconds timeout) const
{
  std::unique_lock<std::mutex> lock(fMutex);
  return fChanged.wait_for(lock, timeout, [&] { return fMessages.size() >= count; });
}

std::vector<BMessage> MessageLog::WaitForCode(uint32 what, size_t count, std::chrono::milliseconds timeout) const
{
  std::unique_lock<std::mutex> lock(fMutex);
  // The wait's result is dropped: on time-out the caller gets the matches so far, perhaps fewer
  // than count. A count of 0 returns at once.
  fChanged.wait_for(lock, timeout, [&] {
    return size_t(std::count_if(fMessages.begin(), fMessages.end(),
                                [&](const BMessage& message) { return message.what == what; })) >= count;
  });
  return Filtered(fMessages, what);
}

RecordingLooper::RecordingLooper(std::shared_ptr<MessageLog> log, std::function<void(const BMessage&)> onMessage,
                                 const char* name)
  : BLooper(name), fLog(std::move(log)), fOnMessage(std::move(onMessage))
{
}

void RecordingLooper::MessageReceived(BMessage* message)
{
  // Returns ahead of the callback too, so fOnMessage never sees a barrier.
  if (message->what == kBarrierCode)
    return;
  if (fOnMessage)
    fOnMessage(*message);
  // Logged last, so a test woken by the log knows that fOnMessage is done with this message.
  fLog->Add(*message);
}
