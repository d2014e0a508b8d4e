// Result: what a call of the application core that can fail gives back, ok or why not.

#pragma once

#include <string>
#include <utility>

#include "kit/support/String.h"

// Ok, or why not. The reason is kept as it came (SQLite's text, the system's, or one of the
// till's own German ones): that is what the log and the messages to the window carry ("error").
// Shown() gives the words for the screen, German (GermanReason). [[nodiscard]] on the type: a
// call that returns one cannot be left unlooked-at, so a failure is passed on or said, never
// lost.
class [[nodiscard]] Result {
public:
  // Ok.
  Result() = default;
  // Failed for this reason (a failure always has one).
  static Result Failed(std::string reason) { return Result(std::move(reason)); }

  bool IsOk() const { return !fFailed; }
  explicit operator bool() const { return IsOk(); }
  // Why not, as it came; empty when ok.
  const std::string& Reason() const { return fReason; }
  // Why not, in the words the screen shows.
  BString Shown() const;

private:
  explicit Result(std::string reason) : fFailed(true), fReason(std::move(reason)) {}

  bool fFailed = false;
  std::string fReason;
};
