/*
 * Shows one line of text, centred vertically and aligned horizontally, and shrinks it to fit on
 * request. The setters store a value and ask for a repaint, while Draw works out font and position
 * anew each time, so no layout has to be kept in step.
 */
#include "kit/interface/StringView.h"

#include <cmath>

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode, uint32 flags)
  : BView(frame, name, resizingMode, flags), fText(text ? text : "")
{
}

BStringView::~BStringView() = default;

void BStringView::SetText(const char* text)
{
  // Null counts as empty text, and unchanged text causes no repaint.
  if (fText == (text ? text : ""))
    return;
  fText.SetTo(text ? text : "");
  Invalidate();
}

void BStringView::SetAlignment(alignment flag)
{
  if (fAlign == flag)
    return;
  fAlign = flag;
  Invalidate();
}

void BStringView::SetTextFit(TextFit fit)
{
  if (fFit == fit)
    return;
  fFit = fit;
  Invalidate();
}

BFont BStringView::DrawnFont() const
{
  BFont font;
  GetFont(&font);
  if (fFit != TextFit::kShrink || fText.IsEmpty())
    return font;
  const BRect bounds = Bounds();
  // Width() and Height() are one less than the pixels covered, hence the + 1.
  return FittingFont(font, fText.String(), bounds.Width() + 1, bounds.Height() + 1);
}

void BStringView::AttachedToWindow()
{
  // A view directly in a window stands on the window's panel colour.
  BView* parent = Parent();
  // Read once on attachment: this replaces colours set earlier, and later changes to the parent's
  // colour are not followed.
  rgb_color color = parent ? parent->ViewColor() : ui_color(B_PANEL_BACKGROUND_COLOR);
  if (color == B_TRANSPARENT_COLOR)
    color = ui_color(B_PANEL_BACKGROUND_COLOR);
  SetViewColor(color);
  SetLowColor(color);
}

void BStringView::SetFont(const BFont* font, uint32 properties)
{
  BView::SetFont(font, properties);
  Invalidate();
}

void BStringView::GetPreferredSize(float* width, float* height)
{
  font_height fh;
  GetFontHeight(&fh);
  // Measured with the font as set, not the shrunk one; either pointer may be null.
  if (width)
    *width = StringWidth(fText.String());
  if (height)
    *height = std::ceil(fh.ascent + fh.descent + fh.leading);
}

void BStringView::Draw(BRect updateRect)
{
  (void)updateRect;
  if (fText.IsEmpty())
    return;
  const BFont font = DrawnFont();
  BRect bounds = Bounds();
  float textWidth = font.StringWidth(fText.String());
  // Bounds include both edges, so the drawable width is one more than Width().
  float room = bounds.Width() + 1;
  // With room 100 and text 60 wide, x moves by 40 for right and 20 for centre. Text wider than the
  // room gives a negative shift and starts left of the view.
  float x = bounds.left;
  if (fAlign == B_ALIGN_RIGHT)
    x += room - textWidth;
  else if (fAlign == B_ALIGN_CENTER)
    x += (room - textWidth) / 2;

  font_height fh;
  font.GetHeight(&fh);
  float y = bounds.top + (bounds.Height() + 1 - (fh.ascent + fh.descent)) / 2 + fh.ascent;
  // The base SetFont is called below because this class's own version would invalidate the view
  // from inside Draw.
  PushState();
  // Only for drawing: the view's own font stays as it was set.
  BView::SetFont(&font);
  DrawString(fText.String(), BPoint(std::floor(x), std::floor(y)));
  PopState();
}
