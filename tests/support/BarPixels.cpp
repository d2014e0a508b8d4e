// Finding the report charts' bars in a screenshot by their colour, and checking their lengths.

#include "tests/support/BarPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "kit/interface/Bitmap.h"

namespace {

// Finds bars in a screenshot by cutting each row into runs of nearly the wanted colour. A run with
// the same start and length as one in the row above makes that band a row taller, and a final
// filter keeps the bands of the right height in the commonest start column. The lengths can then
// be held against the figures they stand for. Colours are compared channel by channel, without the
// top byte.
bool Near(uint32 pixel, uint32 colour)
{
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((pixel >> shift) & 0xff);
    const int b = static_cast<int>((colour >> shift) & 0xff);
    // A difference of exactly 40 still matches: a wanted 100 accepts 60 to 140.
    if (std::abs(a - b) > 40)
      return false;
  }
  return true;
}

}  // namespace

std::vector<Band> Bars(const BBitmap& shot, const char* hex, int height)
{
  // Skips the leading #, which the text must therefore have.
  const auto colour = static_cast<uint32>(std::strtoul(hex + 1, nullptr, 16));
  std::vector<Band> bands;
  std::map<std::pair<int, int>, size_t> open;  // (x, length) of the row above -> band
  for (int y = 0; y < shot.Height(); ++y) {
    const uint32* row =
      static_cast<const uint32*>(shot.Bits()) + static_cast<size_t>(y) * static_cast<size_t>(shot.Width());
    // Replaces open after each row, so a gap of even one row ends a band and the same run further
    // down starts a new one.
    std::map<std::pair<int, int>, size_t> now;
    for (int x = 0; x < shot.Width();) {
      if (!Near(row[x], colour)) {
        ++x;
        continue;
      }
      int end = x;
      while (end < shot.Width() && Near(row[end], colour))
        ++end;
      const std::pair<int, int> key{x, end - x};
      auto above = open.find(key);
      if (above != open.end()) {
        bands[above->second].height++;
        now[key] = above->second;
      } else {
        bands.push_back(Band{x, y, 1, end - x});
        now[key] = bands.size() - 1;
      }
      x = end;
    }
    open = std::move(now);
  }
  std::vector<Band> kept;
  std::map<int, int> starts;
  for (const Band& band : bands)
    if (std::abs(band.height - height) <= 1)
      starts[band.x]++;
  if (starts.empty())
    return kept;
  // On a tie the leftmost column wins, as the map is sorted and max_element returns the first
  // maximum.
  const int column =
    std::max_element(starts.begin(), starts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  for (const Band& band : bands)
    if (band.x == column && std::abs(band.height - height) <= 1)
      kept.push_back(band);
  return kept;
}

void ExpectLengths(const std::vector<Band>& bands, const std::vector<std::int64_t>& cents, std::int64_t largest,
                   int longest, const char* what)
{
  // Stops here on a different count, so that the loop cannot index past the bands.
  ASSERT_EQ(bands.size(), cents.size()) << what;
  // With a largest of 1000 and a longest of 300 pixels, 250 cents should give 75 pixels, and 73.5
  // to 76.5 pass.
  for (size_t i = 0; i < cents.size(); ++i)
    EXPECT_NEAR(bands[i].length, static_cast<double>(cents[i]) / static_cast<double>(largest) * longest, 1.5)
      << what << " bar " << i;
}
