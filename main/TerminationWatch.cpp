// The thread that takes SIGTERM and SIGINT for the till, through a signalfd.
#include "main/TerminationWatch.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cassert>
#include <cstdint>
#include <utility>

namespace {

sigset_t WatchedSignals()
{
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

TerminationWatch::TerminationWatch()
{
  const sigset_t signals = WatchedSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  fSignalFd = signalfd(-1, &signals, SFD_CLOEXEC);
  fStopFd = eventfd(0, EFD_CLOEXEC);
  assert(fSignalFd >= 0 && fStopFd >= 0 && "signalfd and eventfd are there on every Linux the till runs on");
  fThread = std::thread([this] { Watch(); });
}

TerminationWatch::~TerminationWatch()
{
  const uint64_t one = 1;
  if (write(fStopFd, &one, sizeof one) != static_cast<ssize_t>(sizeof one))
    assert(false && "an eventfd takes a write of 8 bytes");
  fThread.join();
  close(fSignalFd);
  close(fStopFd);
  const sigset_t signals = WatchedSignals();
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

// The lock is held while a handler runs, so that once Handle returns no earlier handler is
// still running (the one it replaces may use an object that goes away next).
void TerminationWatch::Handle(std::function<void()> stop)
{
  std::lock_guard lock(fMutex);
  fStop = std::move(stop);
  fHandlerSet = true;
  if (fPending != 0)
    DeliverLocked(std::exchange(fPending, 0));
}

int TerminationWatch::Handled() const
{
  std::lock_guard lock(fMutex);
  return fHandled;
}

void TerminationWatch::Watch()
{
  pollfd fds[2] = {{fSignalFd, POLLIN, 0}, {fStopFd, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0)
      continue;  // EINTR: no signal handler of ours runs, but a debugger's may
    if (fds[1].revents != 0)
      return;
    signalfd_siginfo info;
    if (fds[0].revents != 0 && read(fSignalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      std::lock_guard lock(fMutex);
      DeliverLocked(static_cast<int>(info.ssi_signo));
    }
  }
}

void TerminationWatch::DeliverLocked(int signal)
{
  if (!fHandlerSet) {
    fPending = signal;
    return;
  }
  if (fStop) {
    fStop();
    fHandled++;
    return;
  }
  // No handler: the signal ends the process as it would have without the watch. It is raised
  // in this thread, where it is unblocked, so that it takes its default action.
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}
