// Copying a window's pixels over the last ones sent and finding the bands of rows that changed.

#pragma once

#include <vector>

#include "kit/display/Painter.h"
#include "kit/support/SupportDefs.h"

namespace kit {

// Brings `to` up to date with `from` within `area` and returns where it changed, as bands of
// rows: each band spans the changed rows it holds (at most `bandGap` unchanged rows apart) and
// the union of their changed columns. With `copyAll` every row of the area is copied and counts
// as changed. Both buffers are 32-bit pixels, rows `fromStride` and `toStride` pixels apart.
//
// The SDL display keeps the window surface as the copy of what the X server was last sent: a
// window that redraws a whole list for one changed cell then sends the server that cell.
std::vector<PixelRect> CopyChangedRows(const uint32* from, int32 fromStride, uint32* to, int32 toStride,
                                       const PixelRect& area, bool copyAll, int32 bandGap = 16);

}  // namespace kit
