// Succeeded: a result of the application core as a test assertion, with the reason when it failed.

#pragma once

#include <gtest/gtest.h>

#include "app/Result.h"

// For ASSERT_TRUE / EXPECT_TRUE: passes for an ok result, fails with the result's reason.
inline ::testing::AssertionResult Succeeded(const Result& result)
{
  if (result)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "failed: " << result.Reason();
}
