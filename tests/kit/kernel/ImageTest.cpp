// Tests of starting programs with load_image and waiting for them.

#include <gtest/gtest.h>

#include <chrono>

#include "kit/kernel/OS.h"
#include "kit/kernel/image.h"
#include "tests/support/Watchdog.h"

// Starts real programs with load_image and checks that they can be waited for by thread id, just
// like threads. The exit value comes back through wait_for_thread, once. A Watchdog limits each
// test, since a wait that never returned would hang the run.
extern char** environ;

namespace {

using namespace std::chrono_literals;

struct ProgramCase {
  // Holds no closing null, as the count is passed along.
  std::vector<const char*> arguments;
  std::vector<const char*> environment;  // empty: the test's own
  status_t exitValue;
};

// The last two cases show that a given environment replaces the test's own: LADORA_PROBE is there
// and HOME is not.
TEST(ImageTest, StartsAProgramAndWaitsForItsEnd)
{
  Watchdog watchdog(10s, "load_image");
  const ProgramCase cases[] = {
    {{"/bin/true"}, {}, 0},
    {{"/bin/false"}, {}, 1},
    {{"/bin/sh", "-c", "exit 7"}, {}, 7},
    {{"/bin/sh", "-c", "test \"$LADORA_PROBE\" = yes"}, {"LADORA_PROBE=yes"}, 0},
    {{"/bin/sh", "-c", "test -z \"$HOME\""}, {"LADORA_PROBE=yes"}, 0},
  };
  for (const ProgramCase& c : cases) {
    // A copy, because the list needs a null at its end.
    std::vector<const char*> env = c.environment;
    env.push_back(nullptr);
    thread_id id = load_image(static_cast<int32>(c.arguments.size()), const_cast<const char**>(c.arguments.data()),
                              c.environment.empty() ? const_cast<const char**>(environ) : env.data());
    ASSERT_GT(id, 0) << c.arguments.back();
    // No case expects -1, so a value that was never written shows up.
    status_t exitValue = -1;
    ASSERT_EQ(wait_for_thread(id, &exitValue), B_OK) << c.arguments.back();
    EXPECT_EQ(exitValue, c.exitValue) << c.arguments.back();
    EXPECT_EQ(wait_for_thread(id, &exitValue), B_BAD_THREAD_ID) << "waited for twice";
  }
}

TEST(ImageTest, AProgramThatCannotBeStartedFailsAndTheWaitReturnsAtOnce)
{
  Watchdog watchdog(5s, "missing program");
  const char* arguments[] = {"/nonexistent/ladora-no-such-program", nullptr};
  thread_id id = load_image(1, arguments, const_cast<const char**>(environ));
  EXPECT_LT(id, 0);
  bigtime_t start = system_time();
  status_t exitValue = 0;
  EXPECT_NE(wait_for_thread(id, &exitValue), B_OK);
  // At once; a wait that did not return would hang, so the bound leaves room for a loaded machine.
  EXPECT_LT(system_time() - start, 1000000);
  // Without arguments there is no program to start.
  EXPECT_LT(load_image(0, arguments, nullptr), 0);
}

TEST(ImageTest, ResumingAStartedProgramIsHarmless)
{
  Watchdog watchdog(5s, "resume program");
  const char* arguments[] = {"/bin/true", nullptr};
  thread_id id = load_image(1, arguments, nullptr);
  ASSERT_GT(id, 0);
  // The program already runs, so this changes nothing, and its exit value still arrives.
  EXPECT_EQ(resume_thread(id), B_OK);
  status_t exitValue = -1;
  EXPECT_EQ(wait_for_thread(id, &exitValue), B_OK);
  EXPECT_EQ(exitValue, 0);
}

}  // namespace
