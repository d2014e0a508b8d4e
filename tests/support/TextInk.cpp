// Counting a text's glyph pixels and the ink on the headless screen.

#include "tests/support/TextInk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kit/display/FontEngine.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/TextView.h"

namespace {

// Measures text in two ways: GlyphPixels renders a string to a mask and counts its covered pixels,
// while InkPixels and InkBounds scan the headless screen for pixels that differ from a background.
// TextViewGlyphs takes a view's text line by line, as the view breaks it, and adds up the glyph
// counts.
bool Differs(rgb_color a, rgb_color b, int tolerance)
{
  // One channel off by more than tolerance is enough; alpha is not compared.
  return std::abs(a.red - b.red) > tolerance || std::abs(a.green - b.green) > tolerance ||
         std::abs(a.blue - b.blue) > tolerance;
}

}  // namespace

GlyphCount GlyphPixels(const BFont& font, const std::string& text)
{
  return GlyphPixels(font, text, font.Size());
}

GlyphCount GlyphPixels(const BFont& font, const std::string& text, float size)
{
  GlyphCount count;
  if (text.empty())
    return count;
  const kit::FontKey key = kit::fonts::KeyFor(font.Family(), font.IsBold(), size);
  std::shared_ptr<const kit::TextMask> mask = kit::fonts::Render(key, text);
  if (!mask)
    return count;
  for (uint8 alpha : mask->alpha) {
    // Each comparison adds 0 or 1: an alpha of 200 raises both counts, 100 raises any alone, so
    // strong never exceeds any.
    count.any += alpha > 0;
    count.strong += alpha >= 128;
  }
  return count;
}

int32 InkPixels(BRect rect, rgb_color background, int tolerance)
{
  int32 ink = 0;
  // Rounds inward to whole pixels: left 10.2 and right 20.7 scan columns 11 to 20.
  const int32 left = int32(std::ceil(rect.left)), top = int32(std::ceil(rect.top));
  const int32 right = int32(std::floor(rect.right)), bottom = int32(std::floor(rect.bottom));
  for (int32 y = top; y <= bottom; ++y)
    for (int32 x = left; x <= right; ++x)
      ink += Differs(kit::HeadlessDisplay::Pixel(x, y), background, tolerance);
  return ink;
}

BRect InkBounds(BRect rect, rgb_color background, int tolerance)
{
  BRect box;
  bool any = false;
  const int32 left = int32(std::ceil(rect.left)), top = int32(std::ceil(rect.top));
  const int32 right = int32(std::floor(rect.right)), bottom = int32(std::floor(rect.bottom));
  for (int32 y = top; y <= bottom; ++y)
    for (int32 x = left; x <= right; ++x)
      if (Differs(kit::HeadlessDisplay::Pixel(x, y), background, tolerance)) {
        // The first hit sets the box outright, so the default rectangle never takes part in a
        // union.
        if (!any)
          box = BRect(float(x), float(y), float(x), float(y));
        box = box | BRect(float(x), float(y), float(x), float(y));
        any = true;
      }
  return any ? box : BRect();
}

GlyphCount TextViewGlyphs(const BTextView* view)
{
  BFont font;
  view->GetFontAndColor(&font, nullptr);
  GlyphCount total;
  const std::string text = view->Text();
  const float lineHeight = view->LineHeight();
  const BRect bounds = view->Bounds();
  for (int32 line = 0; line < view->CountLines(); ++line) {
    // The first line's top is where offset 0 stands; every further line one line lower.
    const float y = view->PointAt(0).y + float(line) * lineHeight + lineHeight / 2;
    // Points far beyond both edges, at the line's middle height, give the offsets of its two ends.
    const int32 from = view->OffsetAt(BPoint(bounds.left - 1000, y));
    const int32 to = view->OffsetAt(BPoint(bounds.right + 100000, y));
    // A negative length would become a huge size_t and take in the rest of the text, so it is held
    // at 0.
    const GlyphCount count = GlyphPixels(font, text.substr(size_t(from), size_t(std::max(0, to - from))));
    total.strong += count.strong;
    total.any += count.any;
  }
  return total;
}
