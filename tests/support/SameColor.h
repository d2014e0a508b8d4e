// Whether two colours are the same on the screen.

#pragma once

#include "kit/support/GraphicsDefs.h"

// Whether two colours are the same on the screen: alpha does not count.
inline bool SameColor(rgb_color a, rgb_color b)
{
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
