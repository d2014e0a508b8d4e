// Finding the largest size of a font at which a text fits its room.

#include "kit/interface/TextFit.h"

#include <algorithm>
#include <cmath>

namespace {

float TextHeight(const BFont& font)
{
  font_height fh;
  font.GetHeight(&fh);
  return fh.ascent + fh.descent;
}

}  // namespace

bool TextFits(const BFont& font, const char* text, float width, float height)
{
  return font.StringWidth(text ? text : "") <= width && TextHeight(font) <= height;
}

BFont FittingFont(const BFont& font, const char* text, float width, float height)
{
  if (TextFits(font, text, width, height))
    return font;
  BFont fitted(font);
  const float largest = std::floor(font.Size());
  if (largest <= kSmallestFittingSize) {
    fitted.SetSize(std::min(font.Size(), kSmallestFittingSize));
    return fitted;
  }
  // Widths and heights grow nearly in proportion to the size: start from the proportional
  // guess and step to the largest whole size that fits (glyph hinting makes it uneven).
  const float wide = std::max(1.0f, font.StringWidth(text ? text : ""));
  const float tall = std::max(1.0f, TextHeight(font));
  const float ratio = std::min(width > 0 ? width / wide : 0.0f, height > 0 ? height / tall : 0.0f);
  float size = std::clamp(std::floor(font.Size() * ratio), kSmallestFittingSize, largest - 1);
  auto fitsAt = [&](float s) {
    fitted.SetSize(s);
    return TextFits(fitted, text, width, height);
  };
  while (size > kSmallestFittingSize && !fitsAt(size))
    size -= 1;
  while (size + 1 < font.Size() && fitsAt(size + 1))
    size += 1;
  fitted.SetSize(size);
  return fitted;
}
