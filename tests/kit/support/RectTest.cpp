// Tests of rectangles with inclusive edges, and of comparing colours.

#include <gtest/gtest.h>

#include "kit/support/GraphicsDefs.h"
#include "kit/support/Rect.h"

namespace {

// Checks rectangle geometry and colour equality on fixed values. Both edges belong to the
// rectangle, yet the width is the plain difference of the coordinates: 10 to 73 gives 63, though
// 64 pixel columns are covered.
TEST(BRectTest, EdgesAreInclusive)
{
  BRect rect(10, 20, 73, 51);
  EXPECT_FLOAT_EQ(rect.Width(), 63);
  EXPECT_FLOAT_EQ(rect.Height(), 31);
  EXPECT_TRUE(rect.Contains(BPoint(73, 51)));
  EXPECT_TRUE(rect.Contains(BPoint(10, 20)));
  EXPECT_FALSE(rect.Contains(BPoint(74, 51)));
  // Sharing the single corner point (73, 51) is enough to intersect.
  EXPECT_TRUE(rect.Intersects(BRect(73, 51, 100, 100)));
  EXPECT_FALSE(rect.Intersects(BRect(74, 52, 100, 100)));
  EXPECT_FALSE(BRect().IsValid());
  EXPECT_EQ(BRect(0, 0, 9, 9).OffsetToCopy(5, 5), BRect(5, 5, 14, 14));
}

TEST(RgbColorTest, ComparesAllFourChannels)
{
  EXPECT_EQ(make_color(20, 200, 0, 0), (rgb_color{20, 200, 0, 0}));
  EXPECT_FALSE(make_color(20, 200, 0, 0) == make_color(20, 200, 0));
}

}  // namespace
