// Writing pixels to a PNG file.

#pragma once

#include "kit/support/SupportDefs.h"

namespace kit {

// Writes `width` × `height` pixels, 0xAARRGGBB in rows without padding, to a PNG file. With
// keepAlpha false the file has no alpha channel (every pixel opaque, the alpha bytes ignored).
// False when the pixels are empty or the file cannot be written.
bool WritePNG(const char* path, const uint32* pixels, int32 width, int32 height, bool keepAlpha);

}  // namespace kit
