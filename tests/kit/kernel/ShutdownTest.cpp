// Tests that no test ever sees the power-off program, and that the seam is safe from several threads.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kit/kernel/Shutdown.h"

namespace {

TEST(ShutdownTest, TestsNeverSeeThePowerOffProgram)
{
  EXPECT_EQ(kit::ShutdownProgram(), "/bin/true");
  EXPECT_STRNE(kit::ShutdownProgram().c_str(), kit::kShutdownProgram);
}

TEST(ShutdownTest, TheSeamIsSafeFromSeveralThreads)
{
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; i++) {
        // Threads 1 and 3 set /bin/true, 0 and 2 /bin/false, so a reader may meet another thread's
        // value but must get one of the two whole.
        kit::SetShutdownProgramForTesting(t % 2 ? "/bin/true" : "/bin/false");
        std::string seen = kit::ShutdownProgram();
        EXPECT_TRUE(seen == "/bin/true" || seen == "/bin/false") << seen;
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  kit::SetShutdownProgramForTesting("/bin/true");
  EXPECT_EQ(kit::ShutdownProgram(), "/bin/true");
}

}  // namespace
