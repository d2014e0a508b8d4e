// BPoint: a point in a view's or the screen's coordinates.

#pragma once

// Holds a pair of floats that add and subtract component by component. Equality is exact, so
// results that differ only by rounding are unequal, and the compound operators return the point
// for chaining.
class BPoint {
public:
  constexpr BPoint() = default;
  constexpr BPoint(float px, float py) : x(px), y(py) {}

  constexpr BPoint operator+(const BPoint& o) const { return {x + o.x, y + o.y}; }
  constexpr BPoint operator-(const BPoint& o) const { return {x - o.x, y - o.y}; }
  BPoint& operator+=(const BPoint& o)
  {
    x += o.x;
    y += o.y;
    return *this;
  }
  BPoint& operator-=(const BPoint& o)
  {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr bool operator==(const BPoint& o) const { return x == o.x && y == o.y; }

  float x = 0;
  float y = 0;
};
