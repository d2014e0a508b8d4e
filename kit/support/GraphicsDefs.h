// rgb_color: a colour with alpha, and make_color.

#pragma once

#include <cstdint>

// Holds a colour in four 8-bit channels, opaque black by default; equality includes alpha, so
// colours that differ only in opacity are unequal.
struct rgb_color {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 255;

  constexpr bool operator==(const rgb_color& o) const
  {
    return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
  }
};

constexpr rgb_color make_color(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
  return rgb_color{r, g, b, a};
}
