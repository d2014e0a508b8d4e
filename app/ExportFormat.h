// How the export writes amounts, integers and texts into the row being built.

#pragma once

// How the export writes its values: amounts from whole cents, integers and texts, each appended
// to the row being built.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/Money.h"

namespace exportformat {

// An amount as the database holds it (a FLOAT column) to the nearest cent, as the till reads it.
inline std::int64_t CentsOf(double amount)
{
  return Money::FromDouble(amount).Cents();
}

inline void AppendInteger(std::string& out, std::int64_t value)
{
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

// Two decimals after a point, as "%.2f" writes them: 250 is "2.50", -160 is "-1.60", 0 is "0.00".
inline void AppendCents(std::string& out, std::int64_t cents)
{
  std::uint64_t magnitude = cents < 0 ? 0 - std::uint64_t(cents) : std::uint64_t(cents);
  if (cents < 0)
    out += '-';
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, magnitude / 100);
  out.append(digits, end);
  const unsigned fraction = unsigned(magnitude % 100);
  out += '.';
  out += char('0' + fraction / 10);
  out += char('0' + fraction % 10);
}

// A text field: a tab, carriage return or line feed inside it would shift or split the row, so
// each is written as a space.
inline void AppendField(std::string& out, std::string_view text)
{
  size_t from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\t' || c == '\r' || c == '\n') {
      out.append(text.data() + from, i - from);
      out += ' ';
      from = i + 1;
    }
  }
  out.append(text.data() + from, text.size() - from);
}

}  // namespace exportformat
