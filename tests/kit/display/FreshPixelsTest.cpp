// Tests of fresh pixel buffers: every size, from none to a full screen, comes filled whole.

#include "kit/display/FreshPixels.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(FreshPixels, EverySizeComesFilledWithTheColour)
{
  // None, less than a page, a page and one more, and full screens (megabytes of fresh memory).
  for (size_t count : {size_t(0), size_t(1), size_t(1023), size_t(1025), size_t(320 * 200), size_t(1024 * 768),
                       size_t(1920 * 1080)}) {
    const uint32 colour = 0xff000000u | uint32(count % 0xffffffu);
    const std::vector<uint32> pixels = kit::FreshPixels(count, colour);
    ASSERT_EQ(pixels.size(), count);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), colour), std::ptrdiff_t(count)) << count << " pixels";
  }
}

}  // namespace
