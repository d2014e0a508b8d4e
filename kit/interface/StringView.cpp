// BStringView's text, alignment, fitting and drawing within the part that can be seen.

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
  const BRect room = VisibleBounds();
  return FittingFont(font, fText.String(), room.Width() + 1, room.Height() + 1);
}

BRect BStringView::VisibleBounds() const
{
  BRect visible = Bounds();
  // offset: from this view's coordinates to those of the ancestor reached so far.
  BPoint offset(0, 0);
  const BView* child = this;
  for (const BView* parent = Parent(); parent != nullptr; child = parent, parent = parent->Parent()) {
    offset += child->Frame().LeftTop() - child->Bounds().LeftTop();
    visible = visible & parent->Bounds().OffsetByCopy(BPoint(0, 0) - offset);
  }
  return visible.IsValid() ? visible : Bounds();
}

BString BStringView::DrawnText() const
{
  BString text(fText);
  if (fFit == TextFit::kShrink)
    DrawnFont().TruncateString(&text, B_TRUNCATE_END, VisibleBounds().Width() + 1);
  return text;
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
  const BString text = DrawnText();
  const BRect bounds = VisibleBounds();
  float textWidth = font.StringWidth(text.String());
  // Bounds include both edges, so the drawable width is one more than Width().
  float room = bounds.Width() + 1;
  float x = bounds.left;
  if (fAlign == B_ALIGN_RIGHT)
    x += room - textWidth;
  else if (fAlign == B_ALIGN_CENTER)
    x += (room - textWidth) / 2;

  font_height fh;
  font.GetHeight(&fh);
  float y = bounds.top + (bounds.Height() + 1 - (fh.ascent + fh.descent)) / 2 + fh.ascent;
  PushState();
  // Only for drawing: the view's own font stays as it was set.
  BView::SetFont(&font);
  DrawString(text.String(), BPoint(std::floor(x), std::floor(y)));
  PopState();
}
