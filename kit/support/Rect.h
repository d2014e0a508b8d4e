// BRect: a rectangle whose edges both belong to it.

#pragma once

#include <algorithm>

#include "kit/support/Point.h"

// A rectangle whose edges both belong to it: (0, 0, 63, 31) covers 64 × 32 pixels, and its
// Width() is right minus left, 63.
class BRect {
public:
  // The default edges are 0, 0, -1, -1, which operator| treats as empty, so a union can be built
  // up starting from a default BRect.
  constexpr BRect() = default;  // invalid: left > right
  constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
  constexpr BRect(BPoint leftTop, BPoint rightBottom)
    : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y)
  {
  }

  // One less than the number of pixel columns covered: a rectangle one pixel wide has equal edges,
  // a width of 0, and is valid.
  constexpr float Width() const { return right - left; }
  constexpr float Height() const { return bottom - top; }
  // The cast cuts toward zero, so a width of 10.8 gives 10.
  constexpr int32_t IntegerWidth() const { return static_cast<int32_t>(right - left); }
  constexpr int32_t IntegerHeight() const { return static_cast<int32_t>(bottom - top); }
  constexpr BPoint LeftTop() const { return {left, top}; }
  constexpr BPoint RightBottom() const { return {right, bottom}; }
  constexpr BPoint LeftBottom() const { return {left, bottom}; }
  constexpr BPoint RightTop() const { return {right, top}; }
  constexpr bool IsValid() const { return left <= right && top <= bottom; }

  // Edges are stored as given; a left beyond right is not swapped and makes the rectangle invalid.
  void Set(float l, float t, float r, float b)
  {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  // Moves each edge inward, so the width shrinks by twice dx; negative values grow the rectangle.
  // Insetting (0, 0, 10, 10) by 6 gives (6, 6, 4, 4), which is invalid.
  BRect& InsetBy(float dx, float dy)
  {
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
    return *this;
  }
  constexpr BRect InsetByCopy(float dx, float dy) const { return {left + dx, top + dy, right - dx, bottom - dy}; }
  BRect& OffsetBy(float dx, float dy)
  {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
  }
  BRect& OffsetBy(BPoint d) { return OffsetBy(d.x, d.y); }
  constexpr BRect OffsetByCopy(float dx, float dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  constexpr BRect OffsetByCopy(BPoint d) const { return OffsetByCopy(d.x, d.y); }
  // Shifts by the distance from the current corner, which keeps the size: (10, 10, 29, 19) moved
  // to (0, 5) shifts by -10 and -5 and becomes (0, 5, 19, 14).
  BRect& OffsetTo(float x, float y) { return OffsetBy(x - left, y - top); }
  BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
  constexpr BRect OffsetToCopy(float x, float y) const { return OffsetByCopy(x - left, y - top); }
  constexpr BRect OffsetToCopy(BPoint p) const { return OffsetToCopy(p.x, p.y); }

  // All four edges count as inside, so (0, 0, 63, 31) contains the point (63, 31).
  constexpr bool Contains(BPoint p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
  constexpr bool Contains(const BRect& r) const
  {
    return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
  }
  constexpr bool Intersects(const BRect& r) const
  {
    // Sharing an edge is enough: (0, 0, 10, 10) and (10, 0, 20, 10) have column 10 in common.
    return IsValid() && r.IsValid() && r.left <= right && r.right >= left && r.top <= bottom && r.bottom >= top;
  }
  constexpr BRect operator&(const BRect& r) const  // intersection
  {
    // Rectangles that do not meet give an invalid result, to be tested with IsValid: (0, 0, 10,
    // 10) and (20, 0, 30, 10) give left 20 and right 10.
    return {std::max(left, r.left), std::max(top, r.top), std::min(right, r.right), std::min(bottom, r.bottom)};
  }
  constexpr BRect operator|(const BRect& r) const  // union
  {
    if (!IsValid())
      return r;
    if (!r.IsValid())
      return *this;
    // The smallest rectangle around both, including any gap between them.
    return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right), std::max(bottom, r.bottom)};
  }
  constexpr bool operator==(const BRect& r) const
  {
    return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
  }

  float left = 0;
  float top = 0;
  float right = -1;
  float bottom = -1;
};
