// MessageLog and RecordingLooper: a looper that records what it receives, and its barrier code.

#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "kit/app/Looper.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"

// What a RecordingLooper has received, in order. Shared between the looper's thread and the test,
// and outlives the looper, so a test can look at it after the application object is gone.
class MessageLog {
public:
  void Add(const BMessage& message);
  void Clear();

  size_t Count() const;
  std::vector<BMessage> Messages() const;
  std::vector<uint32> Codes() const;
  // Messages with this code, in order.
  std::vector<BMessage> WithCode(uint32 what) const;

  // Waits until at least count messages arrived; false on time-out.
  bool WaitForCount(size_t count, std::chrono::milliseconds timeout) const;
  // The messages with this code once at least count of them arrived, or when timeout has passed.
  std::vector<BMessage> WaitForCode(uint32 what, size_t count, std::chrono::milliseconds timeout) const;

private:
  mutable std::mutex fMutex;
  mutable std::condition_variable fChanged;
  std::vector<BMessage> fMessages;
};

// A message with this code is a barrier: a RecordingLooper handles it (answering a synchronous
// sender) but does not log it.
constexpr uint32 kBarrierCode = FourCC("tSYN");

// A looper that copies every message it handles into a MessageLog. onMessage, when given, runs in
// the looper's thread before the copy is logged (a fake window uses it to read the records the
// message points to, as the real window does).
class RecordingLooper : public BLooper {
public:
  explicit RecordingLooper(std::shared_ptr<MessageLog> log, std::function<void(const BMessage&)> onMessage = {},
                           const char* name = "recording looper");

  void MessageReceived(BMessage* message) override;

private:
  std::shared_ptr<MessageLog> fLog;
  std::function<void(const BMessage&)> fOnMessage;
};
