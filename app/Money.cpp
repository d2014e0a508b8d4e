// Conversions of Money from and to doubles and text.

#include "app/Money.h"

#include <cmath>
#include <cstdio>
#include <limits>

Money Money::FromDouble(double value)
{
  if (!std::isfinite(value))
    return Money();
  const double cents = std::round(value * 100.0);
  // 2^63 itself is not an int64; the largest double below it is.
  constexpr double kLimit = 9.2e18;
  if (cents >= kLimit)
    return Money(std::numeric_limits<int64>::max());
  if (cents <= -kLimit)
    return Money(std::numeric_limits<int64>::min());
  return Money(static_cast<int64>(cents));
}

std::optional<Money> Money::ParsePrice(std::string_view text)
{
  int64 units = 0;
  int64 cents = 0;
  int decimals = -1;  // -1: no decimal mark yet
  bool digits = false;
  for (const char c : text) {
    if (c == ',' || c == '.') {
      if (decimals >= 0)
        return std::nullopt;
      decimals = 0;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (decimals < 0) {
        units = units * 10 + (c - '0');
        if (units > kMaxPriceCents / 100)
          return std::nullopt;
      } else {
        if (++decimals > 2)
          return std::nullopt;
        cents = cents * 10 + (c - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  if (!digits)
    return std::nullopt;
  if (decimals == 1)
    cents *= 10;
  return Money(units * 100 + cents);
}

BString Money::Text() const
{
  // Whole and cents apart: the lowest amount has no positive counterpart to negate into.
  const bool negative = fCents < 0;
  const auto magnitude = negative ? 0 - static_cast<uint64>(fCents) : static_cast<uint64>(fCents);
  char text[32];
  std::snprintf(text, sizeof text, "%s%llu.%02llu", negative ? "-" : "", static_cast<unsigned long long>(magnitude / 100),
                static_cast<unsigned long long>(magnitude % 100));
  return BString(text);
}
