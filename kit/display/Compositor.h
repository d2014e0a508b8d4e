// The composed screen: desktop, window decorations and pixels in z-order, and what must be composed again.

#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/display/WindowLink.h"
#include "kit/support/Rect.h"

namespace kit {

// The composed screen: the desktop, each shown window's decoration (border, and for titled
// looks a tab with the title, yellow while the window is active) and its pixels, in z-order.
// Keeps the list of screen areas that need composing again.
//
// The dirty list and the size belong to the display's lock: the functions named ...Locked are
// called with it held. The screen buffer has a lock of its own (ScreenLock), taken before any
// window's pixel lock; the size changes only with both held, so either lock is enough to read it.
class Compositor {
public:
  // A shown window as the compositor draws it: a copy taken under the display's lock.
  struct Layer {
    std::shared_ptr<WindowLink> link;
    BRect frame;
    std::string title;
  };

  Compositor(int32 width, int32 height);

  // The window's frame with its decoration.
  static BRect Decorated(const WindowLink& link, BRect frame);
  // Whether a change of title shows (the look has a tab).
  static bool ShowsTitle(window_look look);

  int32 WidthLocked() const { return fWidth; }
  int32 HeightLocked() const { return fHeight; }
  void AddDirtyLocked(BRect screenRect);
  void AddDirtyLocked(const std::vector<BRect>& screenRects);
  void DirtyAllLocked();
  bool HasDirtyLocked() const { return !fDirty.empty(); }
  std::vector<BRect> TakeDirtyLocked();
  // With ScreenLock held as well: a new size, all of it dirty.
  void ResizeLocked(int32 width, int32 height);

  // Composes the areas (taking the screen lock and the windows' pixel locks); returns the
  // composed rectangles, clipped to the screen.
  std::vector<BRect> Compose(const std::vector<BRect>& dirty, const std::vector<Layer>& layers);

  std::mutex& ScreenLock() const { return fScreenLock; }
  // With ScreenLock held: the composed pixels, 0xAARRGGBB.
  const std::vector<uint32>& PixelsLocked() const { return fScreen; }
  // Copy of the composed screen (0x00RRGGBB); the pixel at (x, y), 0 outside.
  std::vector<uint32> ScreenCopy() const;
  uint32 ScreenPixel(int32 x, int32 y) const;
  // Whether any window's own pixels (not the grey of a window not drawn yet) have been composed.
  bool HasComposedContent() const;
  // Pixels composed since the compositor was made (each dirty area counts once per round).
  uint64 ComposedPixels() const { return fComposedPixels.load(); }

private:
  void DrawDecoration(const Layer& layer, BRect clip, uint32* screen, int32 stride, int32 height);

  std::vector<BRect> fDirty;
  int32 fWidth;
  int32 fHeight;

  mutable std::mutex fScreenLock;
  std::vector<uint32> fScreen;
  bool fComposedContent = false;  // under fScreenLock
  std::atomic<uint64> fComposedPixels{0};
};

}  // namespace kit
