// BButton's size from its font, its drawing, and being pressed by click or key.

#include "kit/interface/Button.h"

#include <algorithm>
#include <cmath>

#include "kit/app/Message.h"

namespace {

// Measures and draws a button from its font and label, and turns clicks and keys into Invoke(). A
// press starts tracking, pointer moves update whether it is inside, and the release invokes only
// if it lands inside. Draw() shows the pressed look while fTracking and fInside are both set;
// Enter and space invoke at once without either.
constexpr rgb_color kFace = {232, 232, 232, 255};
constexpr rgb_color kPressedFace = {190, 190, 190, 255};
constexpr rgb_color kLight = {255, 255, 255, 255};
constexpr rgb_color kShadow = {140, 140, 140, 255};
constexpr rgb_color kOutline = {64, 64, 64, 255};

// Margins scale with the font, so a large button stays in proportion.
float VerticalMargin(float size)
{
  // Size 12 gives the minimum of 4, size 24 gives 6.
  return std::max(4.0f, std::ceil(size / 4));
}

float HorizontalMargin(float size)
{
  return std::max(10.0f, std::ceil(size * 0.8f));
}

}  // namespace

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
                 uint32 flags)
  : BControl(frame, name, label, message, resizingMode, flags)
{
}

BButton::~BButton() = default;

void BButton::MakeDefault(bool isDefault)
{
  if (fDefault == isDefault)
    return;
  fDefault = isDefault;
  Invalidate();
}

void BButton::SetFont(const BFont* font, uint32 properties)
{
  BControl::SetFont(font, properties);
  Invalidate();
}

void BButton::GetPreferredSize(float* width, float* height)
{
  BFont font;
  GetFont(&font);
  font_height fh;
  font.GetHeight(&fh);
  // Either pointer may be null when only one measure is wanted.
  if (width)
    *width = std::ceil(StringWidth(Label()) + 2 * HorizontalMargin(font.Size()));
  if (height)
    *height = std::ceil(fh.ascent + fh.descent + fh.leading) + 2 * VerticalMargin(font.Size());
}

void BButton::Draw(BRect updateRect)
{
  (void)updateRect;
  BRect r = Bounds();
  bool pressed = fTracking && fInside;
  PushState();

  // Outline; the default button and the focused one get a second, inner line.
  rgb_color outline = IsFocus() ? ui_color(B_KEYBOARD_NAVIGATION_COLOR) : kOutline;
  outline.alpha = 255;
  SetHighColor(outline);
  StrokeRect(r);
  r.InsetBy(1, 1);
  // The second line takes one more pixel on each side, so the face below fills what is left of
  // `r`.
  if (fDefault || IsFocus()) {
    SetHighColor(IsFocus() ? outline : kOutline);
    StrokeRect(r);
    r.InsetBy(1, 1);
  }

  rgb_color face = IsEnabled() ? (pressed ? kPressedFace : kFace) : tint_color(kFace, B_LIGHTEN_1_TINT);
  face.alpha = 255;
  SetHighColor(face);
  FillRect(r);
  // Light top-left, dark bottom-right: raised; swapped while pressed.
  SetHighColor(pressed ? kShadow : kLight);
  StrokeLine(r.LeftBottom(), r.LeftTop());
  StrokeLine(r.LeftTop(), r.RightTop());
  // Drawn after the other two edges, so the corners they share take this colour.
  SetHighColor(pressed ? kLight : kShadow);
  StrokeLine(r.RightTop(), r.RightBottom());
  StrokeLine(r.RightBottom(), r.LeftBottom());

  rgb_color text = IsEnabled() ? ui_color(B_CONTROL_TEXT_COLOR) : tint_color(face, B_DARKEN_3_TINT);
  text.alpha = 255;
  SetHighColor(text);
  SetLowColor(face);
  BRect bounds = Bounds();
  font_height fh;
  GetFontHeight(&fh);
  // Bounds include both edges, hence the + 1: with a width of 99, which is 100 pixels, a label 40
  // wide starts at 30.
  float x = bounds.left + (bounds.Width() + 1 - StringWidth(Label())) / 2;
  // The text is placed by its baseline, so the ascent is added to the centred top edge.
  float y = bounds.top + (bounds.Height() + 1 - (fh.ascent + fh.descent)) / 2 + fh.ascent;
  if (pressed) {
    x += 1;
    y += 1;
  }
  DrawString(Label(), BPoint(std::floor(x), std::floor(y)));
  PopState();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
  if (numBytes > 0 && bytes && IsEnabled()) {
    uint8 key = static_cast<uint8>(bytes[0]);
    if (key == B_ENTER || key == B_SPACE) {
      Invoke();
      return;
    }
  }
  BControl::KeyDown(bytes, numBytes);
}

void BButton::MouseDown(BPoint where)
{
  if (!IsEnabled()) {
    BControl::MouseDown(where);
    return;
  }
  fTracking = true;
  fInside = true;
  Invalidate();
}

void BButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
  if (fTracking) {
    bool inside = Bounds().Contains(where);
    // Redraws only when the pointer crosses the edge, not on every move.
    if (inside != fInside) {
      fInside = inside;
      Invalidate();
    }
  }
  BControl::MouseMoved(where, transit, dragMessage);
}

void BButton::MouseUp(BPoint where)
{
  // A release whose press did not start here belongs to the base class.
  if (!fTracking) {
    BControl::MouseUp(where);
    return;
  }
  // Tracking ends before Invoke(), so the button is no longer in its pressed state when the
  // message goes out.
  fTracking = false;
  fInside = false;
  Invalidate();
  // Enabled is tested again because the button may have been disabled while it was held down.
  if (IsEnabled() && Bounds().Contains(where))
    Invoke();
}
