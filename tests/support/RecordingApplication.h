// RecordingApplication: the application object as a window sees it, logging every message.

#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "kit/app/Application.h"
#include "tests/support/RecordingLooper.h"

// The application object as a window sees it: every message it gets is copied into a MessageLog,
// and its message loop runs in a thread of its own from Start() until Stop().
//
// Start() returns only once the loop runs. HeadlessDisplay::WaitForIdle counts a looper only
// from then on, so a message posted to the application before would sit in its queue while the
// display already reports idle, and a test that looks at the log right after would miss it.
//
// A subclass that overrides MessageReceived calls Stop() before it goes (the loop must not run
// while the subclass is torn down) and passes the message on to RecordingApplication.
class RecordingApplication : public BApplication {
public:
  // Which messages go into the log: those that reach MessageReceived, or every one dispatched
  // (the platform's own too, such as B_QUIT_REQUESTED).
  enum class Logged { kReceived, kDispatched };

  RecordingApplication(const char* signature, std::shared_ptr<MessageLog> log, Logged logged = Logged::kReceived);
  ~RecordingApplication() override;

  void Start();
  // Posts a quit request and waits until the loop has ended; nothing when it does not run.
  void Stop();
  // Waits until the loop has ended by itself (someone else asked the application to quit).
  void WaitForEnd();

  void DispatchMessage(BMessage* message, BHandler* handler) override;
  void MessageReceived(BMessage* message) override;
  void ReadyToRun() override;

private:
  std::shared_ptr<MessageLog> fLog;
  const Logged fLogged;
  std::thread fLoop;
  std::mutex fMutex;
  std::condition_variable fReadyChanged;
  bool fReady = false;
};
