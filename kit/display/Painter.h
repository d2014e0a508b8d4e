// Painter: drawing into a window's pixels, with whole-pixel rectangles and colour blending.

#pragma once

#include <algorithm>
#include <cmath>

#include "kit/support/GraphicsDefs.h"
#include "kit/support/Point.h"
#include "kit/support/Rect.h"
#include "kit/support/SupportDefs.h"

class BBitmap;

namespace kit {

// A rectangle of whole pixels, both edges included; empty when left > right or top > bottom.
struct PixelRect {
  int32 left = 0;
  int32 top = 0;
  int32 right = -1;
  int32 bottom = -1;

  bool IsEmpty() const { return left > right || top > bottom; }
  int32 Width() const { return right - left + 1; }   // pixels
  int32 Height() const { return bottom - top + 1; }  // pixels
  PixelRect operator&(const PixelRect& o) const
  {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  }
};

// The pixel a coordinate falls on: pixel i covers [i − 0.5, i + 0.5).
inline int32 PixelOf(float v)
{
  return int32(std::floor(v + 0.5f));
}
inline PixelRect PixelsOf(BRect r)
{
  return {PixelOf(r.left), PixelOf(r.top), PixelOf(r.right), PixelOf(r.bottom)};
}

inline uint32 PackColor(rgb_color c)
{
  return 0xff000000u | (uint32(c.red) << 16) | (uint32(c.green) << 8) | uint32(c.blue);
}

// Blends `color` over `dst` with coverage `alpha` (0..255).
inline uint32 BlendPixel(uint32 dst, uint32 color, uint32 alpha)
{
  if (alpha >= 255)
    return color | 0xff000000u;
  if (alpha == 0)
    return dst;
  const uint32 inv = 255 - alpha;
  const uint32 rb = (((color & 0xff00ffu) * alpha + (dst & 0xff00ffu) * inv + 0x800080u) >> 8) & 0xff00ffu;
  const uint32 g = (((color & 0x00ff00u) * alpha + (dst & 0x00ff00u) * inv + 0x008000u) >> 8) & 0x00ff00u;
  return 0xff000000u | rb | g;
}

// Software drawing into a 32-bit pixel buffer (0xAARRGGBB, rows without padding). Coordinates
// are floats in the caller's space, moved by the origin and rounded to pixels; everything is
// clipped to the clip rectangle (buffer pixels). Colours are copied opaquely.
class Painter {
public:
  Painter(uint32* pixels, int32 width, int32 height);

  void SetOrigin(BPoint origin) { fOrigin = origin; }
  BPoint Origin() const { return fOrigin; }
  void SetClip(PixelRect clip);
  PixelRect Clip() const { return fClip; }
  int32 BufferWidth() const { return fWidth; }
  int32 BufferHeight() const { return fHeight; }

  void FillRect(BRect r, uint32 color);
  void FillPixels(PixelRect r, uint32 color);  // buffer pixels, clipped
  void StrokeRect(BRect r, float penSize, uint32 color);
  void StrokeLine(BPoint a, BPoint b, float penSize, uint32 color);
  void FillEllipse(BRect r, uint32 color);
  void StrokeEllipse(BRect r, float penSize, uint32 color);
  void FillRoundRect(BRect r, float xRadius, float yRadius, uint32 color);
  void StrokeRoundRect(BRect r, float xRadius, float yRadius, float penSize, uint32 color);
  void FillTriangle(BPoint a, BPoint b, BPoint c, uint32 color);
  // An 8-bit coverage mask whose top-left pixel lands on buffer pixel (x, y).
  void DrawMask(const uint8* mask, int32 width, int32 height, int32 pitch, int32 x, int32 y, uint32 color);
  void DrawBitmap(const BBitmap& bitmap, BRect source, BRect destination);

  // Pixels covered by the drawing so far (each fill, span, text mask or bitmap counts the area
  // it covers after clipping): what redrawing cost, for the counts of work that tests and
  // benchmarks compare with the area that changed.
  uint64 PixelsWritten() const { return fWritten; }

private:
  void Span(int32 y, int32 x0, int32 x1, uint32 color);  // buffer pixels, clipped
  void Plot(int32 x, int32 y, float penSize, uint32 color);
  // Each row of the rounded rectangle as a span; `inset` shrinks it (strokes).
  void RoundRectRows(PixelRect r, float rx, float ry, uint32 color, int32 inset, bool outlineOnly);

  uint32* fPixels;
  int32 fWidth;
  int32 fHeight;
  BPoint fOrigin;
  PixelRect fClip;
  uint64 fWritten = 0;
};

}  // namespace kit
