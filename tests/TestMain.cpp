// The main function of every test binary, with a harmless program in the shutdown program's place.

#include <gtest/gtest.h>

#include "kit/kernel/Shutdown.h"

// Every test binary starts here. The quit path may start the shutdown program; in tests it is
// always /bin/true, so no test can power the machine off.
int main(int argc, char** argv)
{
  kit::SetShutdownProgramForTesting("/bin/true");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
