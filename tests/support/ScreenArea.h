// The headless screen's pixels in a rectangle, for comparing pictures wherever they lie.

#pragma once

#include <vector>

#include "kit/display/HeadlessDisplay.h"

// The headless screen's pixels in a rectangle (inclusive edges), row by row: two areas with the
// same pixels show the same picture, wherever on the screen they lie.
inline std::vector<uint32> ScreenArea(BRect area)
{
  std::vector<uint32> pixels;
  for (int32 y = int32(area.top); y <= int32(area.bottom); ++y)
    for (int32 x = int32(area.left); x <= int32(area.right); ++x) {
      const rgb_color c = kit::HeadlessDisplay::Pixel(x, y);
      pixels.push_back((uint32(c.red) << 16) | (uint32(c.green) << 8) | c.blue);
    }
  return pixels;
}
