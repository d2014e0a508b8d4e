// What a text looks like on the headless screen, for checking by pixels that it is drawn whole.

#pragma once

#include <string>

#include "kit/interface/Font.h"
#include "kit/support/GraphicsDefs.h"
#include "kit/support/Rect.h"
#include "kit/support/SupportDefs.h"

class BTextView;

// What a text looks like on the headless screen, for checking by pixels that a text is drawn
// and drawn whole.
//
// A text drawn once in a font changes exactly the pixels its rendered glyphs cover; GlyphPixels
// counts those of a text (those covered at least `coverage` of 255), InkPixels the screen's
// pixels that differ from the background. A text drawn whole on a plain background has ink
// between its strongly covered pixels and all its covered pixels.
struct GlyphCount {
  int32 strong = 0;  // covered at least half
  int32 any = 0;     // covered at all
};

GlyphCount GlyphPixels(const BFont& font, const std::string& text);
GlyphCount GlyphPixels(const BFont& font, const std::string& text, float size);
// Screen pixels in rect (screen coordinates, inclusive edges) that differ from background by
// more than tolerance in some channel.
int32 InkPixels(BRect screenRect, rgb_color background, int tolerance = 0);
// The glyph pixels of every line of a text view, as it breaks its text, in its font.
GlyphCount TextViewGlyphs(const BTextView* view);
// The bounding box (screen coordinates) of the ink in rect; invalid when there is none.
BRect InkBounds(BRect screenRect, rgb_color background, int tolerance = 0);
