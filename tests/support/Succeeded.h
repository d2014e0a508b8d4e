// Succeeded: a result of the application core as a test assertion, with the reason when it failed,
// ValueOf, the value of a result a test expects to be ok, and Required, a fixture's value that
// must be there.

#pragma once

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/Result.h"

// For ASSERT_TRUE / EXPECT_TRUE: passes for an ok result, fails with the result's reason.
inline ::testing::AssertionResult Succeeded(const Result& result)
{
  if (result)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "failed: " << result.Reason();
}

// The same, giving the call's value to *value when it is ok.
template <typename T>
::testing::AssertionResult Succeeded(const ResultOf<T>& result, T* value)
{
  if (!result)
    return Succeeded(static_cast<const Result&>(result));
  *value = result.Value();
  return ::testing::AssertionSuccess();
}

// What the call gave, for a test that expects it to succeed; a failure is a test failure, with
// the reason, and gives `otherwise`.
template <typename T>
T ValueOf(const ResultOf<T>& result, T otherwise = T{})
{
  if (result)
    return result.Value();
  ADD_FAILURE() << "failed: " << result.Reason();
  return otherwise;
}

// What a fixture's step gave; a step that failed throws, with the reason: every figure after
// it would be wrong.
template <typename T>
T Required(const ResultOf<T>& result)
{
  if (!result)
    throw std::runtime_error("a step of the fixture failed: " + result.Reason());
  return result.Value();
}
