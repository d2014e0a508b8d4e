// German forms of amounts and counts.
#include "app/report/GermanNumbers.h"

namespace {

// The digits of a non-negative number with a point between each group of three.
std::string Grouped(std::uint64_t value)
{
  std::string digits = std::to_string(value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0)
      out += '.';
    out += digits[i];
  }
  return out;
}

std::uint64_t Magnitude(std::int64_t value)
{
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

}  // namespace

std::string GermanAmount(std::int64_t cents)
{
  const std::uint64_t magnitude = Magnitude(cents);
  const std::uint64_t rest = magnitude % 100;
  return (cents < 0 ? "-" : "") + Grouped(magnitude / 100) + "," + (rest < 10 ? "0" : "") + std::to_string(rest);
}

std::string GermanEuro(std::int64_t cents)
{
  return GermanAmount(cents) + "\u00a0€";
}

std::string GermanCount(std::int64_t count)
{
  return (count < 0 ? "-" : "") + Grouped(Magnitude(count));
}
