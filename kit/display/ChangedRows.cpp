// Copying a window's pixels over the last ones sent, band by band of changed rows.

#include "kit/display/ChangedRows.h"

#include <algorithm>
#include <cstring>

namespace kit {

// Narrows each differing row to the span from its first to its last changed pixel, copies that
// span into the target and merges it into the open band or starts a new one.
std::vector<PixelRect> CopyChangedRows(const uint32* from, int32 fromStride, uint32* to, int32 toStride,
                                       const PixelRect& area, bool copyAll, int32 bandGap)
{
  std::vector<PixelRect> bands;
  if (area.IsEmpty())
    return bands;
  const size_t count = size_t(area.Width());
  PixelRect band;  // empty until a changed row opens it
  for (int32 y = area.top; y <= area.bottom; ++y) {
    const uint32* source = from + size_t(y) * size_t(fromStride) + size_t(area.left);
    uint32* target = to + size_t(y) * size_t(toStride) + size_t(area.left);
    size_t first = 0, last = count - 1;
    if (!copyAll) {
      if (std::memcmp(source, target, count * sizeof(uint32)) == 0)
        continue;
      // The memcmp found a difference in this row, so both scans stop inside it without a bounds
      // check.
      while (source[first] == target[first])
        ++first;
      while (source[last] == target[last])
        --last;
    }
    std::memcpy(target + first, source + first, (last - first + 1) * sizeof(uint32));
    const int32 left = area.left + int32(first), right = area.left + int32(last);
    // With bandGap 16 and a band ending at row 10, row 27 still joins it (16 unchanged rows
    // between) and row 28 opens a new band.
    if (!band.IsEmpty() && y - band.bottom > bandGap + 1) {
      bands.push_back(band);
      band = PixelRect();
    }
    if (band.IsEmpty()) {
      band = {left, y, right, y};
    } else {
      band.left = std::min(band.left, left);
      band.right = std::max(band.right, right);
      band.bottom = y;
    }
  }
  if (!band.IsEmpty())
    bands.push_back(band);
  return bands;
}

}  // namespace kit
