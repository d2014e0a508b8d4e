// Painter's filling, stroking, text masks and bitmaps in a window's pixels.

#include "kit/display/Painter.h"

#include <cstdlib>
#include <cstring>

#include "kit/interface/Bitmap.h"

namespace kit {

// Draws shapes, coverage masks and bitmaps straight into a 32-bit pixel buffer that the caller
// supplies and that must outlive the painter. Float shapes are moved by fOrigin, rounded to pixels
// and then broken down: rectangles and straight lines go to FillPixels, curved shapes and
// triangles go row by row to Span, and slanted lines go to Plot. Masks and bitmaps write their
// pixels themselves. Each path cuts its output to fClip, which starts as the whole buffer, and
// adds the area it covers to fWritten.
Painter::Painter(uint32* pixels, int32 width, int32 height)
  : fPixels(pixels), fWidth(width), fHeight(height), fClip{0, 0, width - 1, height - 1}
{
}

void Painter::SetClip(PixelRect clip)
{
  // The new clip replaces the old one instead of narrowing it. Cutting it to the buffer is what
  // keeps writes in bounds, since the drawing methods test only against fClip.
  fClip = clip & PixelRect{0, 0, fWidth - 1, fHeight - 1};
}

void Painter::Span(int32 y, int32 x0, int32 x1, uint32 color)
{
  if (y < fClip.top || y > fClip.bottom)
    return;
  x0 = std::max(x0, fClip.left);
  x1 = std::min(x1, fClip.right);
  // Also catches ranges that arrive empty, such as the zero-width side pieces RoundRectRows can
  // pass.
  if (x0 > x1)
    return;
  fWritten += uint64(x1 - x0 + 1);
  std::fill_n(fPixels + size_t(y) * size_t(fWidth) + x0, x1 - x0 + 1, color);
}

void Painter::FillPixels(PixelRect r, uint32 color)
{
  r = r & fClip;
  if (r.IsEmpty())
    return;
  const int32 count = r.Width();
  fWritten += uint64(count) * uint64(r.Height());
  uint32* row = fPixels + size_t(r.top) * size_t(fWidth) + r.left;
  std::fill_n(row, count, color);
  // Later rows copy the first: memcpy is faster than filling each row again.
  for (int32 y = r.top + 1; y <= r.bottom; ++y) {
    uint32* next = row + fWidth;
    // Clipping keeps count at or below fWidth, so source and target rows don't overlap, as memcpy
    // requires.
    std::memcpy(next, row, size_t(count) * sizeof(uint32));
    row = next;
  }
}

void Painter::FillRect(BRect r, uint32 color)
{
  if (!r.IsValid())
    return;
  // Both edges are included: with a zero origin, left 0 and right 9 fill ten pixels.
  FillPixels(PixelsOf(r.OffsetByCopy(fOrigin)), color);
}

void Painter::StrokeRect(BRect r, float penSize, uint32 color)
{
  if (!r.IsValid())
    return;
  const PixelRect p = PixelsOf(r.OffsetByCopy(fOrigin));
  const int32 pen = std::max(1, int32(std::lround(penSize)));
  // The four bands lie inside the rectangle. With edges 10 and 20 and a pen of 3, the top band
  // covers rows 10 to 12 and the bottom band 18 to 20. The min and max stop a thick pen from
  // spilling over the opposite edge.
  FillPixels({p.left, p.top, p.right, std::min(p.bottom, p.top + pen - 1)}, color);
  FillPixels({p.left, std::max(p.top, p.bottom - pen + 1), p.right, p.bottom}, color);
  FillPixels({p.left, p.top, std::min(p.right, p.left + pen - 1), p.bottom}, color);
  FillPixels({std::max(p.left, p.right - pen + 1), p.top, p.right, p.bottom}, color);
}

void Painter::Plot(int32 x, int32 y, float penSize, uint32 color)
{
  if (penSize <= 1.5f) {
    if (x >= fClip.left && x <= fClip.right && y >= fClip.top && y <= fClip.bottom) {
      fPixels[size_t(y) * size_t(fWidth) + x] = color;
      ++fWritten;
    }
    return;
  }
  const int32 pen = int32(std::lround(penSize));
  // An even pen has its extra pixel to the right and below: a pen of 4 covers x - 1 to x + 2, a
  // pen of 3 covers x - 1 to x + 1.
  const int32 before = (pen - 1) / 2;
  FillPixels({x - before, y - before, x - before + pen - 1, y - before + pen - 1}, color);
}

void Painter::StrokeLine(BPoint a, BPoint b, float penSize, uint32 color)
{
  int32 x0 = PixelOf(a.x + fOrigin.x), y0 = PixelOf(a.y + fOrigin.y);
  const int32 x1 = PixelOf(b.x + fOrigin.x), y1 = PixelOf(b.y + fOrigin.y);
  const int32 pen = std::max(1, int32(std::lround(penSize)));
  const int32 before = (pen - 1) / 2;
  // Straight lines become one fill, thickened only across their direction, so the ends don't grow
  // with the pen.
  if (y0 == y1) {
    FillPixels({std::min(x0, x1), y0 - before, std::max(x0, x1), y0 - before + pen - 1}, color);
    return;
  }
  if (x0 == x1) {
    FillPixels({x0 - before, std::min(y0, y1), x0 - before + pen - 1, std::max(y0, y1)}, color);
    return;
  }
  // Bresenham's algorithm with dy kept negative, so err weighs both axes. From (0,0) to (3,1), err
  // starts at 2 and the pixels are (0,0), (1,0), (2,1) and (3,1).
  const int32 dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int32 dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int32 err = dx + dy;
  for (;;) {
    Plot(x0, y0, penSize, color);
    if (x0 == x1 && y0 == y1)
      break;
    // Taken once before both tests, because the x step changes err; both steps may happen in one
    // round, giving a diagonal move.
    const int32 e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

namespace {

// The first and last pixel of row y of a rounded rectangle r with corner radii rx, ry (pixels);
// false when the row is outside it.
bool RoundRowSpan(const PixelRect& r, float rx, float ry, int32 y, int32* first, int32* last)
{
  if (y < r.top || y > r.bottom || r.IsEmpty())
    return false;
  const float width = float(r.Width()), height = float(r.Height());
  // Radii over half the size would make opposite corners overlap.
  rx = std::clamp(rx, 0.0f, width / 2);
  ry = std::clamp(ry, 0.0f, height / 2);
  const float yc = float(y) + 0.5f;
  float inset = 0;
  if (rx > 0 && ry > 0) {
    // t is the row's distance from the corner's centre line as a fraction of ry; -1 marks a row
    // between the corners, which gets no inset.
    float t = -1;
    if (yc < float(r.top) + ry)
      t = (float(r.top) + ry - yc) / ry;
    else if (yc > float(r.bottom + 1) - ry)
      t = (yc - (float(r.bottom + 1) - ry)) / ry;
    // Ellipse equation solved for x. For a circle on pixels 0 to 9, row 0 has t = 0.9 and an inset
    // of about 2.82, so pixels 3 to 6 are drawn.
    if (t >= 0)
      inset = rx * (1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t)));
  }
  *first = int32(std::ceil(float(r.left) + inset - 0.5f));
  *last = int32(std::floor(float(r.right + 1) - inset - 0.5f));
  // A row near the tip may contain no pixel centre at all.
  return *first <= *last;
}

}  // namespace

void Painter::RoundRectRows(PixelRect r, float rx, float ry, uint32 color, int32 inset, bool outlineOnly)
{
  const PixelRect inner{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
  // Reducing the radii by the inset keeps the inner corners on the same centres as the outer ones.
  const float irx = std::max(0.0f, rx - float(inset)), iry = std::max(0.0f, ry - float(inset));
  const int32 top = std::max(r.top, fClip.top), bottom = std::min(r.bottom, fClip.bottom);
  for (int32 y = top; y <= bottom; ++y) {
    int32 a, b;
    if (!RoundRowSpan(r, rx, ry, y, &a, &b))
      continue;
    int32 c, d;
    // Only rows that cross the hole split in two; rows in the top and bottom bands, or a pen that
    // leaves no hole, give a full span.
    if (outlineOnly && !inner.IsEmpty() && RoundRowSpan(inner, irx, iry, y, &c, &d)) {
      Span(y, a, c - 1, color);
      Span(y, d + 1, b, color);
    } else {
      Span(y, a, b, color);
    }
  }
}

void Painter::FillEllipse(BRect r, uint32 color)
{
  if (!r.IsValid())
    return;
  const PixelRect p = PixelsOf(r.OffsetByCopy(fOrigin));
  // Radii of half the size turn the rounded rectangle into an ellipse.
  RoundRectRows(p, float(p.Width()) / 2, float(p.Height()) / 2, color, 0, false);
}

void Painter::StrokeEllipse(BRect r, float penSize, uint32 color)
{
  if (!r.IsValid())
    return;
  const PixelRect p = PixelsOf(r.OffsetByCopy(fOrigin));
  RoundRectRows(p, float(p.Width()) / 2, float(p.Height()) / 2, color, std::max(1, int32(std::lround(penSize))),
                true);
}

void Painter::FillRoundRect(BRect r, float xRadius, float yRadius, uint32 color)
{
  if (!r.IsValid())
    return;
  RoundRectRows(PixelsOf(r.OffsetByCopy(fOrigin)), xRadius, yRadius, color, 0, false);
}

void Painter::StrokeRoundRect(BRect r, float xRadius, float yRadius, float penSize, uint32 color)
{
  if (!r.IsValid())
    return;
  // The outline grows inwards from r and is at least one pixel thick.
  RoundRectRows(PixelsOf(r.OffsetByCopy(fOrigin)), xRadius, yRadius, color,
                std::max(1, int32(std::lround(penSize))), true);
}

void Painter::FillTriangle(BPoint a, BPoint b, BPoint c, uint32 color)
{
  BPoint v[3] = {a + fOrigin, b + fOrigin, c + fOrigin};
  // Sorted by y, the edge from v[0] to v[2] spans all rows, and v[1] is where the other side
  // changes edge.
  std::sort(v, v + 3, [](const BPoint& p, const BPoint& q) { return p.y < q.y; });
  const int32 top = std::max(PixelOf(v[0].y), fClip.top);
  const int32 bottom = std::min(PixelOf(v[2].y), fClip.bottom);
  auto edgeX = [](BPoint p, BPoint q, float y) {
    // A level edge would divide by zero.
    if (q.y == p.y)
      return p.x;
    return p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y);
  };
  for (int32 y = top; y <= bottom; ++y) {
    // Rounding can put a row just outside the triangle: a top at 10.4 starts on row 10, which is
    // evaluated at 10.4 so the edges aren't extended past their corners.
    const float fy = std::clamp(float(y), v[0].y, v[2].y);
    const float xa = edgeX(v[0], v[2], fy);
    const float xb = fy < v[1].y ? edgeX(v[0], v[1], fy) : edgeX(v[1], v[2], fy);
    Span(y, PixelOf(std::min(xa, xb)), PixelOf(std::max(xa, xb)), color);
  }
}

void Painter::DrawMask(const uint8* mask, int32 width, int32 height, int32 pitch, int32 x, int32 y, uint32 color)
{
  // x and y are buffer pixels already, so the origin isn't added.
  const PixelRect target = PixelRect{x, y, x + width - 1, y + height - 1} & fClip;
  if (target.IsEmpty())
    return;
  fWritten += uint64(target.Width()) * uint64(target.Height());
  for (int32 row = target.top; row <= target.bottom; ++row) {
    // Skips the mask rows and columns that were clipped away; pitch is the distance in bytes
    // between mask rows.
    const uint8* src = mask + size_t(row - y) * size_t(pitch) + (target.left - x);
    uint32* dst = fPixels + size_t(row) * size_t(fWidth) + target.left;
    for (int32 i = 0, n = target.Width(); i < n; ++i) {
      if (src[i] != 0)
        dst[i] = BlendPixel(dst[i], color, src[i]);
    }
  }
}

void Painter::DrawBitmap(const BBitmap& bitmap, BRect source, BRect destination)
{
  if (!bitmap.IsValid() || !source.IsValid() || !destination.IsValid())
    return;
  const PixelRect src = PixelsOf(source) & PixelRect{0, 0, bitmap.Width() - 1, bitmap.Height() - 1};
  if (src.IsEmpty())
    return;
  // Kept unclipped, because source positions are worked out from the full destination; the clip
  // only selects which pixels are written.
  const PixelRect dst = PixelsOf(destination.OffsetByCopy(fOrigin));
  const PixelRect target = dst & fClip;
  if (target.IsEmpty())
    return;
  fWritten += uint64(target.Width()) * uint64(target.Height());
  const bool opaque = bitmap.IsOpaque();
  const bool scaled = src.Width() != dst.Width() || src.Height() != dst.Height();
  for (int32 y = target.top; y <= target.bottom; ++y) {
    // Nearest-pixel scaling by whole-number division: two source rows over four destination rows
    // give 0, 0, 1, 1. The int64 keeps the product from overflowing.
    int32 sy = src.top + (scaled ? int32(int64(y - dst.top) * src.Height() / dst.Height()) : (y - dst.top));
    if (sy > src.bottom)
      continue;
    const uint32* srcRow = bitmap.Row(sy);
    uint32* dstRow = fPixels + size_t(y) * size_t(fWidth);
    if (!scaled) {
      const int32 sx0 = src.left + (target.left - dst.left);
      const int32 n = std::min(target.right, dst.left + (src.right - src.left)) - target.left + 1;
      if (n <= 0)
        continue;
      if (opaque) {
        std::memcpy(dstRow + target.left, srcRow + sx0, size_t(n) * sizeof(uint32));
      } else {
        for (int32 i = 0; i < n; ++i) {
          const uint32 s = srcRow[sx0 + i];
          // The source's top byte is its coverage, and BlendPixel multiplies the colour by it, so
          // bitmap colours must not be premultiplied.
          dstRow[target.left + i] = BlendPixel(dstRow[target.left + i], s & 0xffffffu, s >> 24);
        }
      }
      continue;
    }
    for (int32 x = target.left; x <= target.right; ++x) {
      const int32 sx = src.left + int32(int64(x - dst.left) * src.Width() / dst.Width());
      if (sx > src.right)
        continue;
      const uint32 s = srcRow[sx];
      dstRow[x] = opaque ? (s | 0xff000000u) : BlendPixel(dstRow[x], s & 0xffffffu, s >> 24);
    }
  }
}

}  // namespace kit
