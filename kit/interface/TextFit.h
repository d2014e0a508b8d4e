// How a view draws a text that does not fit its room: cut, or shrunk down to a smallest size.

#pragma once

#include "kit/interface/Font.h"

// How a view draws a text that does not fit the room it has for it.
enum class TextFit {
  kClip,    // in the view's own font; what does not fit is cut (or truncated)
  kShrink,  // whole, in the largest size of the view's font at which it fits
};

// No text is set smaller than this, the smallest size still read without effort on a till's
// screen (its glyphs, ascent to descent, about 12 pixels high); a text too long even at this
// size is truncated after all.
inline constexpr float kSmallestFittingSize = 10;

// The font in which text fits a room of width × height pixels: font itself when the text fits
// in it, otherwise the same font at the largest whole size that fits, but never below
// kSmallestFittingSize. The text's height is its ascent plus descent.
BFont FittingFont(const BFont& font, const char* text, float width, float height);
// Whether text fits width × height in font.
bool TextFits(const BFont& font, const char* text, float width, float height);
