// BBitmap: a picture in memory, 32-bit pixels in rows, and its colour spaces.

#pragma once

#include <vector>

#include "kit/support/Rect.h"
#include "kit/support/SupportDefs.h"

enum color_space : uint32 {
  B_NO_COLOR_SPACE = 0,
  B_RGB32 = 0x0008,   // alpha byte ignored: drawn opaquely
  B_RGBA32 = 0x2008,  // blended over what lies below by its alpha
};

// A picture in memory. Every pixel is one uint32 0xAARRGGBB in the machine's byte order (so on
// a little-endian machine the bytes are B, G, R, A; this is SDL_PIXELFORMAT_ARGB8888). Rows are
// BytesPerRow() apart, without padding. Bounds() includes both edges: a 64 × 32 picture has the
// bounds (0, 0, 63, 31).
class BBitmap {
public:
  BBitmap(BRect bounds, color_space space = B_RGBA32, bool acceptsViews = false, bool needsContiguous = false);
  // width × height pixels.
  BBitmap(int32 width, int32 height, color_space space = B_RGBA32);
  BBitmap(const BBitmap& other) = default;
  BBitmap& operator=(const BBitmap& other) = default;
  virtual ~BBitmap() = default;

  status_t InitCheck() const { return fPixels.empty() ? B_NO_MEMORY : B_OK; }
  bool IsValid() const { return !fPixels.empty(); }

  BRect Bounds() const { return BRect(0, 0, float(fWidth - 1), float(fHeight - 1)); }
  int32 Width() const { return fWidth; }   // pixels
  int32 Height() const { return fHeight; }  // pixels
  color_space ColorSpace() const { return fSpace; }

  void* Bits() { return fPixels.data(); }
  const void* Bits() const { return fPixels.data(); }
  int32 BitsLength() const { return int32(fPixels.size() * sizeof(uint32)); }
  int32 BytesPerRow() const { return fWidth * int32(sizeof(uint32)); }

  uint32* Row(int32 y) { return fPixels.data() + size_t(y) * size_t(fWidth); }
  const uint32* Row(int32 y) const { return fPixels.data() + size_t(y) * size_t(fWidth); }
  uint32 PixelAt(int32 x, int32 y) const { return Row(y)[x]; }
  void SetPixel(int32 x, int32 y, uint32 argb) { Row(y)[x] = argb; }

  // True when every pixel is fully opaque (or the colour space has no alpha): such a bitmap is
  // copied row by row instead of blended.
  bool IsOpaque() const;

private:
  int32 fWidth = 0;
  int32 fHeight = 0;
  color_space fSpace = B_RGBA32;
  std::vector<uint32> fPixels;
};
