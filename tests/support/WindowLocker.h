// Holding a window's lock for a scope, so the test thread may look at its views.

#pragma once

#include "kit/app/Messenger.h"
#include "kit/interface/Window.h"

// Holds a window's lock for a scope, so the test thread may look at its views.
class WindowLocker {
public:
  explicit WindowLocker(BWindow* window) : fWindow(window) { fWindow->Lock(); }
  // Locks through the messenger, which fails instead of touching a window that has gone.
  WindowLocker(const BMessenger& target, BWindow* window) : fWindow(target.LockTarget() ? window : nullptr) {}
  ~WindowLocker()
  {
    if (fWindow)
      fWindow->Unlock();
  }
  WindowLocker(const WindowLocker&) = delete;
  WindowLocker& operator=(const WindowLocker&) = delete;

  bool IsLocked() const { return fWindow != nullptr; }

private:
  BWindow* fWindow;
};

// Runs fn with the window locked, as the window's own thread would, and returns what it returns.
template <typename Fn>
auto Locked(BWindow* window, Fn fn)
{
  WindowLocker lock(window);
  return fn();
}
