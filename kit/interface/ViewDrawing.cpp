// The parts of BView that a Draw hook uses: colours, fonts and the drawing primitives. They
// paint through the window's painter, which exists only while the window draws.
#include "kit/interface/View.h"

#include <cstring>
#include <string_view>

#include "kit/display/FontEngine.h"
#include "kit/display/Painter.h"
#include "kit/interface/Bitmap.h"

// --- Colours and fonts ---

void BView::SetViewColor(rgb_color color)
{
  // Setting the colour it already has returns before Invalidate(), so code may set it repeatedly
  // without asking for a redraw. The high and low colours below only affect later drawing calls
  // and therefore invalidate nothing.
  if (color == fViewColor)
    return;
  fViewColor = color;
  Invalidate();
}

void BView::SetHighColor(rgb_color color)
{
  fState.high = color;
}

void BView::SetLowColor(rgb_color color)
{
  fState.low = color;
}

// Copies just the properties whose bits are set; the rest of the current font stays as it is. The
// family bit brings the face along too. A null font changes nothing.
void BView::SetFont(const BFont* font, uint32 properties)
{
  if (!font)
    return;
  if (properties & B_FONT_FAMILY_AND_STYLE)
    fState.font.SetFamilyAndFace(font->Family(), font->Face());
  if (properties & B_FONT_SIZE)
    fState.font.SetSize(font->Size());
  if (properties & B_FONT_FACE)
    fState.font.SetFace(font->Face());
}

void BView::GetFont(BFont* font) const
{
  if (font)
    *font = fState.font;
}

void BView::SetFontSize(float size)
{
  fState.font.SetSize(size);
}

float BView::StringWidth(const char* string) const
{
  return fState.font.StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
  return fState.font.StringWidth(string, length);
}

void BView::GetFontHeight(font_height* height) const
{
  fState.font.GetHeight(height);
}

// Saves the whole state by value: colours, font, pen size and also the pen position, so PopState()
// moves the pen back as well.
void BView::PushState()
{
  fStateStack.push_back(fState);
}

void BView::PopState()
{
  // A pop without a matching push keeps the current state.
  if (fStateStack.empty())
    return;
  fState = fStateStack.back();
  fStateStack.pop_back();
}

// --- Drawing ---

bool BView::PrepareDrawing()
{
  // Every primitive asks this first, so a call made while the window is not drawing paints nothing
  // instead of following a null painter.
  return fPainter != nullptr;
}

namespace {
// Only B_SOLID_LOW selects the low colour. Any other pattern, a mixed one included, is painted
// solid in the high colour.
uint32 ColorFor(const pattern& p, rgb_color high, rgb_color low)
{
  return kit::PackColor(p == B_SOLID_LOW ? low : high);
}
}  // namespace

void BView::FillRect(BRect rect, pattern p)
{
  if (PrepareDrawing())
    fPainter->FillRect(rect, ColorFor(p, fState.high, fState.low));
}

void BView::StrokeRect(BRect rect, pattern p)
{
  if (PrepareDrawing())
    fPainter->StrokeRect(rect, fState.penSize, ColorFor(p, fState.high, fState.low));
}

void BView::StrokeLine(BPoint to, pattern p)
{
  StrokeLine(fState.pen, to, p);
}

void BView::StrokeLine(BPoint from, BPoint to, pattern p)
{
  // The pen moves even when nothing can be painted. The start point was passed by value, so the
  // overload that starts at the pen still draws from the old position.
  fState.pen = to;
  if (PrepareDrawing())
    fPainter->StrokeLine(from, to, fState.penSize, ColorFor(p, fState.high, fState.low));
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
  if (PrepareDrawing())
    fPainter->FillRoundRect(rect, xRadius, yRadius, ColorFor(p, fState.high, fState.low));
}

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
  if (PrepareDrawing())
    fPainter->StrokeRoundRect(rect, xRadius, yRadius, fState.penSize, ColorFor(p, fState.high, fState.low));
}

void BView::FillEllipse(BRect rect, pattern p)
{
  if (PrepareDrawing())
    fPainter->FillEllipse(rect, ColorFor(p, fState.high, fState.low));
}

void BView::FillEllipse(BPoint center, float xRadius, float yRadius, pattern p)
{
  // Centre (50, 40) with radii 10 and 5 becomes the rectangle (40, 35, 60, 45).
  FillEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), p);
}

void BView::StrokeEllipse(BRect rect, pattern p)
{
  if (PrepareDrawing())
    fPainter->StrokeEllipse(rect, fState.penSize, ColorFor(p, fState.high, fState.low));
}

void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p)
{
  if (PrepareDrawing())
    fPainter->FillTriangle(p1, p2, p3, ColorFor(p, fState.high, fState.low));
}

void BView::DrawString(const char* string)
{
  DrawString(string, fState.pen);
}

void BView::DrawString(const char* string, BPoint where)
{
  // A null string gets length 0 and is turned away by the next overload, so strlen never sees it.
  DrawString(string, string ? int32(std::strlen(string)) : 0, where);
}

void BView::DrawString(const char* string, int32 length, BPoint where)
{
  if (!string || length <= 0)
    return;
  // The text ends at the first NUL or after `length` bytes, whichever comes first: "abc" with
  // length 10 gives three bytes.
  const std::string_view text(string, strnlen(string, size_t(length)));
  const kit::FontKey key = kit::fonts::KeyFor(fState.font.Family(), fState.font.IsBold(), fState.font.Size());
  // The pen advances before the painter check, so the next string continues after this one even if
  // nothing is painted. Its y stays on the baseline.
  fState.pen = BPoint(where.x + kit::fonts::Width(key, text), where.y);
  if (!PrepareDrawing())
    return;
  std::shared_ptr<const kit::TextMask> mask = kit::fonts::Render(key, text);
  if (!mask || mask->width == 0)
    return;
  const BPoint origin = fPainter->Origin();
  const int32 x = kit::PixelOf(where.x + origin.x);
  // With the baseline on pixel 20 and an ascent of 12, the mask starts at row 20 + 1 - 12 = 9,
  // which puts mask row 11 on the baseline and row 12 just below it.
  const int32 baseline = kit::PixelOf(where.y + origin.y);
  // Row `ascent` of the mask is the first row below the baseline; the baseline row is the
  // lowest row the letters stand on.
  fPainter->DrawMask(mask->alpha.data(), mask->width, mask->height, mask->width, x, baseline + 1 - mask->ascent,
                     kit::PackColor(fState.high));
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
  DrawBitmap(bitmap, fState.pen);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
  if (!bitmap || !bitmap->IsValid())
    return;
  // Source and destination have the same size, so the bitmap is drawn unscaled with its left top
  // corner at `where`.
  const BRect bounds = bitmap->Bounds();
  DrawBitmap(bitmap, bounds, bounds.OffsetToCopy(where));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination)
{
  if (bitmap && PrepareDrawing())
    fPainter->DrawBitmap(*bitmap, source, destination);
}
