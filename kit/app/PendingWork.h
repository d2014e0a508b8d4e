// PendingWork: how much work the program has queued or under way, for waiting until it is idle.

#pragma once

#include "kit/support/SupportDefs.h"

namespace kit {

// The count of work under way: message ports whose loop runs and that hold a queued message,
// are inside a handler, or are ending; and holds, taken by whoever has started work outside any
// looper that will end in a message (a timer woken by a clock a test moves). A port changes its
// part under its own lock, so a handler that posts to another looper makes that one busy before
// it is done itself, and a hold is let go only after its message is posted: the count passes
// through zero only when nothing is left to do, never while work moves on. Tests wait on it
// through HeadlessDisplay::WaitForIdle().
class PendingWork {
public:
  // A part of the count for as long as it lives; empty when default-made or moved from.
  class Hold {
  public:
    Hold() = default;
    ~Hold();
    Hold(Hold&& other) noexcept : fHeld(other.fHeld) { other.fHeld = false; }
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    static Hold Take();
    bool IsHeld() const { return fHeld; }

  private:
    bool fHeld = false;
  };

  // One more, or one less, part of the count (a port that turned busy or idle again).
  static void Add();
  static void Remove();
  static bool None();
  // Returns once nothing is under way (true), or false when the timeout (microseconds) passed.
  static bool WaitForNone(bigtime_t timeout);
};

}  // namespace kit
