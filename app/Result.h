// Result: what a call of the application core that can fail gives back, ok or why not, and
// ResultOf<T>, the same with the value a call gives when it succeeds.

#pragma once

#include <optional>
#include <string>
#include <utility>

#include "kit/support/Assert.h"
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

// A Result that, when ok, also carries what the call gives (a new row's id, a value read). It is
// a Result, so a caller that only passes the failure on returns it as one:
//   if (ResultOf<int> id = stock.AddTrade(t); !id) return id;
template <typename T>
class [[nodiscard]] ResultOf : public Result {
public:
  // Ok, with the value.
  ResultOf(T value) : fValue(std::in_place, std::move(value)) {}
  // Failed, for the failure's reason; `failure` is never an ok Result, which has no value.
  ResultOf(Result failure) : Result(std::move(failure))
  {
    kit::Precondition(!IsOk(), "a value-carrying result is made from a failure only");
  }

  // What the call gave; only for an ok result. The caller may move it out.
  const T& Value() const
  {
    kit::Precondition(IsOk(), "a result's value is read only when it is ok");
    return *fValue;
  }
  T& Value()
  {
    kit::Precondition(IsOk(), "a result's value is read only when it is ok");
    return *fValue;
  }
  // What the call gave, or `fallback` when it failed: for a caller that goes on without it.
  T ValueOr(T fallback) const { return IsOk() ? *fValue : std::move(fallback); }

private:
  std::optional<T> fValue;  // there when ok
};
