// BBitmap's pixel buffer and whether it is opaque.

#include "kit/interface/Bitmap.h"

#include <cmath>

// Allocates one zeroed uint32 per pixel and scans the alpha bytes to tell opacity; bounds of (0,
// 0, 63, 31) include both edges and so become 64 × 32 pixels.
BBitmap::BBitmap(BRect bounds, color_space space, bool, bool)
  : BBitmap(bounds.IsValid() ? int32(std::lround(bounds.Width())) + 1 : 0,
            bounds.IsValid() ? int32(std::lround(bounds.Height())) + 1 : 0, space)
{
}

BBitmap::BBitmap(int32 width, int32 height, color_space space) : fSpace(space)
{
  // Refused arguments leave the buffer empty, which InitCheck() reports as B_NO_MEMORY.
  if (width <= 0 || height <= 0 || (space != B_RGBA32 && space != B_RGB32))
    return;
  fWidth = width;
  fHeight = height;
  fPixels.assign(size_t(width) * size_t(height), 0);
}

bool BBitmap::IsOpaque() const
{
  if (fSpace == B_RGB32)
    return true;
  for (uint32 pixel : fPixels)
    if ((pixel >> 24) != 0xff)
      return false;
  return true;
}
