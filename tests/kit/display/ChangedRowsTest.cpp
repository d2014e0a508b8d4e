// Tests of copying changed rows: the bands that differ are sent and the copy equals the screen.

#include "kit/display/ChangedRows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using kit::CopyChangedRows;
using kit::PixelRect;

// Runs CopyChangedRows over a table of cases, each with a fresh screen and surface filled with one
// old colour. The pixels a case lists are recoloured in the screen alone, the copy is made, and
// the returned bands are compared as text with the expected ones. Then the surface is checked
// pixel by pixel across the screen's width: inside the area it must equal the screen, outside it
// must still hold the old colour.
constexpr int32 kWidth = 40;
constexpr int32 kHeight = 60;
constexpr int32 kToStride = 48;  // a surface's rows may be longer than the screen's
constexpr uint32 kOld = 0xff102030u;
constexpr uint32 kNew = 0xffa0b0c0u;

std::string Describe(const std::vector<PixelRect>& rects)
{
  std::string text;
  // Appended piece by piece: GCC 12 takes `"(" + std::to_string(...)` for an overlapping copy
  // (-Wrestrict) in optimised builds.
  for (const PixelRect& r : rects) {
    char rect[80];
    std::snprintf(rect, sizeof rect, "(%d,%d)-(%d,%d) ", int(r.left), int(r.top), int(r.right), int(r.bottom));
    text += rect;
  }
  return text;
}

struct Case {
  const char* name;
  std::vector<std::pair<int32, int32>> changed;  // pixels (x, y) that differ in the screen
  PixelRect area;
  bool copyAll;
  // Edges are inclusive, so one changed pixel at (20, 30) gives {20, 30, 20, 30}.
  std::vector<PixelRect> bands;
};

TEST(CopyChangedRows, SendsTheBandsThatDifferAndLeavesTheSurfaceEqualToTheScreenInTheArea)
{
  // Leaves a margin on every side, so the changes at x 1, x 38 and y 2 fall just outside it.
  const PixelRect area{2, 3, 37, 55};
  // Rows 10 and 27 have 16 unchanged rows between them (11 to 26) and share a band; rows 10 and 28
  // have 17 and do not.
  const std::vector<Case> cases = {
    {"nothing changed", {}, area, false, {}},
    {"one pixel", {{20, 30}}, area, false, {{20, 30, 20, 30}}},
    {"rows near each other make one band", {{5, 10}, {30, 12}}, area, false, {{5, 10, 30, 12}}},
    {"16 unchanged rows between still one band", {{5, 10}, {6, 27}}, area, false, {{5, 10, 6, 27}}},
    {"17 unchanged rows between make two bands", {{5, 10}, {6, 28}}, area, false, {{5, 10, 5, 10}, {6, 28, 6, 28}}},
    {"first and last column of a row", {{2, 40}, {37, 40}}, area, false, {{2, 40, 37, 40}}},
    {"outside the area is left alone", {{1, 10}, {20, 2}, {38, 50}}, area, false, {}},
    {"all of the area when told to", {}, area, true, {area}},
    {"an empty area", {{20, 30}}, PixelRect{10, 10, 9, 20}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32> screen(size_t(kWidth) * kHeight, kOld);
    std::vector<uint32> surface(size_t(kToStride) * kHeight, kOld);
    for (const auto& [x, y] : c.changed)
      screen[size_t(y) * kWidth + size_t(x)] = kNew;

    const std::vector<PixelRect> bands =
      CopyChangedRows(screen.data(), kWidth, surface.data(), kToStride, c.area, c.copyAll);

    EXPECT_EQ(Describe(bands), Describe(c.bands));
    for (int32 y = 0; y < kHeight; ++y)
      for (int32 x = 0; x < kWidth; ++x) {
        const bool inside = x >= c.area.left && x <= c.area.right && y >= c.area.top && y <= c.area.bottom;
        const uint32 expected = inside ? screen[size_t(y) * kWidth + size_t(x)] : kOld;
        // Stops at the first wrong pixel; one bad copy could otherwise report up to 2400 failures.
        ASSERT_EQ(surface[size_t(y) * kToStride + size_t(x)], expected) << "at " << x << "," << y;
      }
  }
}

}  // namespace
