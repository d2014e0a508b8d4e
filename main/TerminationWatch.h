// TerminationWatch: SIGTERM and SIGINT taken by a thread of its own, so a sale is stored whole first.

#pragma once

#include <functional>
#include <mutex>
#include <thread>

// SIGTERM and SIGINT for the whole process, taken by a thread of its own instead of ending the
// process where it stands: systemd stops the kiosk unit with SIGTERM, and a sale being stored
// then must be stored whole (or not at all) and the till end with status 0.
//
// Made first in main, before any other thread: it blocks the signals in the calling thread, and
// every thread started later inherits that. What a signal does is set with Handle(); until then
// it is remembered and handed on to the first handler set. Destroying the watch stops its thread
// and unblocks the signals in the calling thread again.
class TerminationWatch {
public:
  TerminationWatch();
  ~TerminationWatch();
  TerminationWatch(const TerminationWatch&) = delete;
  TerminationWatch& operator=(const TerminationWatch&) = delete;

  // From now on a signal calls stop, in the watch's thread (at once when one has come already).
  // An empty function instead lets a signal end the process as if nothing caught it.
  void Handle(std::function<void()> stop);
  // How many signals have come and been handed to a handler.
  int Handled() const;

private:
  void Watch();
  // Runs the handler for a signal, or keeps it for the first one; call with fMutex held.
  void DeliverLocked(int signal);

  int fSignalFd = -1;
  int fStopFd = -1;
  mutable std::mutex fMutex;  // held while a handler runs
  std::function<void()> fStop;
  bool fHandlerSet = false;
  int fPending = 0;  // a signal that came before any handler was set
  int fHandled = 0;
  std::thread fThread;
};
