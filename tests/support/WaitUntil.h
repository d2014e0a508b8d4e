// WaitUntil: polling a condition until it holds or a timeout passes.

#pragma once

#include <chrono>
#include <thread>

// Polls pred every millisecond until it holds; false when it still does not after timeout.
template <typename Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
