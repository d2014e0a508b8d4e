// Composing the screen: the desktop, window decorations with their title tabs, and the dirty areas.

#include "kit/display/Compositor.h"

#include <algorithm>
#include <cstring>

#include "kit/display/FontEngine.h"
#include "kit/display/FreshPixels.h"
#include "kit/display/Painter.h"
#include "kit/interface/Font.h"

namespace kit {
namespace {

// Turns damaged areas and a back-to-front list of layers into screen pixels. Damage is clipped to
// the screen and gathered in fDirty under the display's lock; the display takes the list and
// passes it to Compose, which repaints each area from the desktop up. The pixels are written and
// read under fScreenLock, so a reader sees whole rounds, not half-painted ones.
constexpr uint32 kDesktopColor = 0xff336698;
constexpr uint32 kBorderColor = 0xff6e6e6e;
constexpr uint32 kTabColor = 0xffffcb00;
constexpr uint32 kInactiveTabColor = 0xffe8e8e8;
constexpr uint32 kNoContentColor = 0xffd8d8d8;
constexpr int32 kTabHeight = 20;
constexpr size_t kMaxDirtyRects = 32;

bool HasBorder(window_look look)
{
  return look != B_NO_BORDER_WINDOW_LOOK;
}

}  // namespace

Compositor::Compositor(int32 width, int32 height)
  : fWidth(width), fHeight(height), fScreen(FreshPixels(size_t(width) * size_t(height), kDesktopColor))
{
  fDirty.push_back(BRect(0, 0, float(width - 1), float(height - 1)));
}

bool Compositor::ShowsTitle(window_look look)
{
  return look == B_TITLED_WINDOW_LOOK || look == B_DOCUMENT_WINDOW_LOOK || look == B_FLOATING_WINDOW_LOOK;
}

// Must cover what DrawDecoration paints, because Compose skips a layer whose decorated frame
// misses the dirty area. Titled content at (100, 100)-(299, 199) gives (99, 79)-(300, 200): a
// border one pixel wide and 20 tab rows above it.
BRect Compositor::Decorated(const WindowLink& link, BRect frame)
{
  if (HasBorder(link.look))
    frame.InsetBy(-1, -1);
  if (ShowsTitle(link.look))
    frame.top -= kTabHeight;
  return frame;
}

void Compositor::AddDirtyLocked(BRect r)
{
  r = r & BRect(0, 0, float(fWidth - 1), float(fHeight - 1));
  if (!r.IsValid())
    return;
  fDirty.push_back(r);
  // The 33rd rectangle folds the list into one that encloses them all. That keeps the list short,
  // at the price of composing the unchanged pixels between them.
  if (fDirty.size() > kMaxDirtyRects) {
    BRect all;
    for (const BRect& d : fDirty)
      all = all | d;
    fDirty.assign(1, all);
  }
}

void Compositor::AddDirtyLocked(const std::vector<BRect>& screenRects)
{
  for (const BRect& r : screenRects)
    AddDirtyLocked(r);
}

void Compositor::DirtyAllLocked()
{
  fDirty.assign(1, BRect(0, 0, float(fWidth - 1), float(fHeight - 1)));
}

std::vector<BRect> Compositor::TakeDirtyLocked()
{
  std::vector<BRect> dirty;
  // The swap leaves fDirty empty, so damage added while this list is being composed waits for the
  // next round.
  dirty.swap(fDirty);
  return dirty;
}

void Compositor::ResizeLocked(int32 width, int32 height)
{
  if (width == fWidth && height == fHeight)
    return;
  fWidth = width;
  fHeight = height;
  fScreen = FreshPixels(size_t(width) * size_t(height), kDesktopColor);
  DirtyAllLocked();
}

std::vector<uint32> Compositor::ScreenCopy() const
{
  std::lock_guard lock(fScreenLock);
  std::vector<uint32> copy(fScreen);
  for (uint32& pixel : copy)
    pixel &= 0xffffffu;
  return copy;
}

uint32 Compositor::ScreenPixel(int32 x, int32 y) const
{
  std::lock_guard lock(fScreenLock);
  if (x < 0 || y < 0 || x >= fWidth || y >= fHeight)
    return 0;
  return fScreen[size_t(y) * size_t(fWidth) + size_t(x)] & 0xffffffu;
}

bool Compositor::HasComposedContent() const
{
  std::lock_guard lock(fScreenLock);
  return fComposedContent;
}

void Compositor::DrawDecoration(const Layer& layer, BRect clip, uint32* screen, int32 stride, int32 height)
{
  const window_look look = layer.link->look;
  if (!HasBorder(look))
    return;
  Painter painter(screen, stride, height);
  // Layers above are repainted inside this area only, so a border drawn past it would stay on top
  // of them.
  painter.SetClip(PixelsOf(clip));
  const PixelRect content = PixelsOf(layer.frame);
  const PixelRect outer{content.left - 1, content.top - 1, content.right + 1, content.bottom + 1};
  painter.FillPixels({outer.left, outer.top, outer.right, outer.top}, kBorderColor);
  painter.FillPixels({outer.left, outer.bottom, outer.right, outer.bottom}, kBorderColor);
  painter.FillPixels({outer.left, outer.top, outer.left, outer.bottom}, kBorderColor);
  painter.FillPixels({outer.right, outer.top, outer.right, outer.bottom}, kBorderColor);
  if (!ShowsTitle(look))
    return;
  const bool active = layer.link->active.load();
  const PixelRect tab{outer.left, outer.top - kTabHeight, outer.right, outer.top - 1};
  painter.FillPixels(tab, active ? kTabColor : kInactiveTabColor);
  const FontKey key = fonts::KeyFor(kDefaultFontFamily, true, 12);
  if (auto mask = fonts::Render(key, layer.title)) {
    // Integer division puts the baseline 14 rows below the tab's top; subtracting the ascent then
    // gives the mask's top row.
    const int32 baseline = tab.top + (kTabHeight + 9) / 2;
    // A title wider than the tab is cut at its edge instead of running onto what lies beside it.
    painter.SetClip(PixelsOf(clip) & tab);
    painter.DrawMask(mask->alpha.data(), mask->width, mask->height, mask->width, tab.left + 6,
                     baseline - mask->ascent, 0xff000000u);
  }
}

std::vector<BRect> Compositor::Compose(const std::vector<BRect>& dirty, const std::vector<Layer>& layers)
{
  std::vector<BRect> composed;
  std::lock_guard screen(fScreenLock);
  const int32 width = fWidth, height = fHeight;
  uint32* pixels = fScreen.data();
  Painter painter(pixels, width, height);
  for (const BRect& d : dirty) {
    const PixelRect area = PixelsOf(d) & PixelRect{0, 0, width - 1, height - 1};
    if (area.IsEmpty())
      continue;
    composed.push_back(BRect(float(area.left), float(area.top), float(area.right), float(area.bottom)));
    fComposedPixels.fetch_add(uint64(area.Width()) * uint64(area.Height()));
    painter.SetClip(area);
    painter.FillPixels(area, kDesktopColor);
    for (const Layer& layer : layers) {
      if (!Decorated(*layer.link, layer.frame).Intersects(d))
        continue;
      DrawDecoration(layer, d, pixels, width, height);
      const PixelRect content = PixelsOf(layer.frame);
      // Held while the size, the content flag and the pixels are read, so that they belong
      // together and stay unchanged during the copy.
      std::lock_guard windowPixels(layer.link->pixelLock);
      const WindowLink& link = *layer.link;
      // The pixel buffer may be smaller than the frame, so its own size bounds the copy too. With
      // content.left 100, a frame 200 wide and a buffer 150 wide, columns 100 to 249 are copied
      // and the rest keep what lies beneath.
      const PixelRect shown =
        area & content & PixelRect{content.left, content.top, content.left + link.width - 1, content.top + link.height - 1};
      if (shown.IsEmpty())
        continue;
      if (!link.hasContent) {
        painter.FillPixels(shown, kNoContentColor);
        continue;
      }
      fComposedContent = true;
      for (int32 y = shown.top; y <= shown.bottom; ++y) {
        const uint32* src = link.pixels.data() + size_t(y - content.top) * size_t(link.width) + (shown.left - content.left);
        std::memcpy(pixels + size_t(y) * size_t(width) + shown.left, src, size_t(shown.Width()) * sizeof(uint32));
      }
    }
  }
  return composed;
}

}  // namespace kit
