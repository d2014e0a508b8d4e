#include "tests/support/RecordingLooper.h"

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

std::vector<BMessage> MessageLog::WithCode(uint32 what) const
{
  std::lock_guard<std::mutex> lock(fMutex);
  std::vector<BMessage> found;
  for (const BMessage& message : fMessages)
    if (message.what == what)
      found.push_back(message);
  return found;
}

bool MessageLog::WaitForCount(size_t count, std::chrono::milliseconds timeout) const
{
  std::unique_lock<std::mutex> lock(fMutex);
  return fChanged.wait_for(lock, timeout, [&] { return fMessages.size() >= count; });
}

RecordingLooper::RecordingLooper(std::shared_ptr<MessageLog> log, std::function<void(const BMessage&)> onMessage,
                                 const char* name)
  : BLooper(name), fLog(std::move(log)), fOnMessage(std::move(onMessage))
{
}

void RecordingLooper::MessageReceived(BMessage* message)
{
  if (message->what == kBarrierCode)
    return;
  if (fOnMessage)
    fOnMessage(*message);
  fLog->Add(*message);
}
