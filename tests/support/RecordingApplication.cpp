// The recording application's loop in a thread of its own, and the copying of its messages.

#include "tests/support/RecordingApplication.h"

RecordingApplication::RecordingApplication(const char* signature, std::shared_ptr<MessageLog> log, Logged logged)
  : BApplication(signature), fLog(std::move(log)), fLogged(logged)
{
}

RecordingApplication::~RecordingApplication()
{
  // The loop uses the members, and destroying a std::thread that is still joinable ends the
  // program.
  Stop();
}

void RecordingApplication::Start()
{
  {
    // Cleared before the thread starts: a true left from an earlier run would let Start return too
    // soon, and clearing it later could wipe out the new loop's signal.
    std::lock_guard<std::mutex> lock(fMutex);
    fReady = false;
  }
  fLoop = std::thread([this] { Run(); });
  std::unique_lock<std::mutex> lock(fMutex);
  fReadyChanged.wait(lock, [this] { return fReady; });
}

void RecordingApplication::Stop()
{
  // After a join the thread is no longer joinable, so a second Stop, or one after WaitForEnd,
  // posts nothing.
  if (!fLoop.joinable())
    return;
  PostMessage(B_QUIT_REQUESTED);
  fLoop.join();
}

void RecordingApplication::WaitForEnd()
{
  if (fLoop.joinable())
    fLoop.join();
}

void RecordingApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
  if (fLogged == Logged::kDispatched)
    fLog->Add(*message);
  BApplication::DispatchMessage(message, handler);
}

void RecordingApplication::MessageReceived(BMessage* message)
{
  if (fLogged == Logged::kReceived)
    fLog->Add(*message);
  BApplication::MessageReceived(message);
}

// Called in the loop's thread once the loop is about to read its queue.
void RecordingApplication::ReadyToRun()
{
  BApplication::ReadyToRun();
  {
    std::lock_guard<std::mutex> lock(fMutex);
    fReady = true;
  }
  fReadyChanged.notify_all();
}
