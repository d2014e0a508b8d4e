// Money: an amount held as whole cents, so that prices, line sums and totals are exact.
#pragma once

#include <compare>
#include <optional>
#include <string_view>

#include "kit/support/String.h"
#include "kit/support/SupportDefs.h"

// An amount of money in whole cents. Every price, line sum and total of the till is one, and is
// computed in it: a float holds only about seven digits, so 999999.99 became 1000000.00 and a
// day of small prices drifted. The database's FLOAT columns and the float message fields are
// met only through FromDouble and ToDouble, which round to the nearest cent.
//
// 64 bits of cents hold far more than the till ever adds up: a line of 99 pieces at the highest
// price is 10^12 cents, and the sum of millions of such lines stays far below 9.2 * 10^18.
class Money {
public:
  // The highest price the till takes: 99,999,999.99.
  static constexpr int64 kMaxPriceCents = 9'999'999'999;

  constexpr Money() = default;
  static constexpr Money FromCents(int64 cents) { return Money(cents); }
  // The nearest cent (halves away from zero); what is not a finite number is 0, and what lies
  // beyond the range of cents is its end.
  static Money FromDouble(double value);
  // A price as typed: digits with at most one decimal comma or point and at most two digits
  // after it ("1,29", "1.29", "1,5", "7", ",5"), nothing else: no sign, no exponent, no
  // blanks, no thousands marks. Empty, or anything else, or more than kMaxPriceCents: none.
  static std::optional<Money> ParsePrice(std::string_view text);

  constexpr int64 Cents() const { return fCents; }
  // The nearest double; for the FLOAT columns and the float message fields.
  double ToDouble() const { return static_cast<double>(fCents) / 100.0; }
  // Two digits after a point, no currency sign, a minus sign before a negative amount:
  // "0.10", "-3.05", "99999999.99".
  BString Text() const;

  constexpr Money& operator+=(Money other)
  {
    fCents += other.fCents;
    return *this;
  }
  constexpr Money& operator-=(Money other)
  {
    fCents -= other.fCents;
    return *this;
  }
  friend constexpr Money operator+(Money a, Money b) { return Money(a.fCents + b.fCents); }
  friend constexpr Money operator-(Money a, Money b) { return Money(a.fCents - b.fCents); }
  // count pieces at this price.
  friend constexpr Money operator*(Money price, int64 count) { return Money(price.fCents * count); }
  friend constexpr Money operator*(int64 count, Money price) { return Money(price.fCents * count); }
  friend constexpr bool operator==(Money, Money) = default;
  friend constexpr auto operator<=>(Money, Money) = default;

private:
  constexpr explicit Money(int64 cents) : fCents(cents) {}

  int64 fCents = 0;
};
