// BTextControl's label, divider and entry field, and the messages it sends.

#include "kit/interface/TextControl.h"

#include <algorithm>
#include <cmath>

#include "kit/app/Message.h"
#include "kit/interface/TextView.h"

namespace {

// Lays a control out as a label, which Draw paints, and a child text view that holds and edits the
// text. fDivider splits the two: FieldFrame turns it into the field's box, LayoutField fits the
// child inside that box and Draw strokes the frame around it, so a moved divider needs both a new
// layout and a repaint. The child reports back through its owner pointer, text changes to
// TextModified and focus changes to FieldFocusChanged. Focus requests go the other way, from the
// control to the child, which turns them down while the control is disabled.
constexpr float kFieldFrame = 2;  // the field's frame: a dark line and the focus ring inside it
constexpr float kTextInset = 2;   // between the field's frame and the text
constexpr float kFieldPadding = 2;

constexpr rgb_color kFieldBackground = {255, 255, 255, 255};
constexpr rgb_color kFieldText = {0, 0, 0, 255};
constexpr rgb_color kFieldBorder = {96, 96, 96, 255};

float LineHeightOf(const BFont& font)
{
  font_height fh;
  font.GetHeight(&fh);
  return std::ceil(fh.ascent + fh.descent + fh.leading);
}

}  // namespace

// The entry field: a single-line text view that reports its changes and its focus to the
// control, and refuses the focus while the control is disabled.
class BTextControl::Input final : public BTextView {
public:
  Input(BTextControl* owner, BRect frame, uint32 flags)
    : BTextView(frame, "_input_", BRect(), B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM, flags), fOwner(owner)
  {
    SetSingleLine(true);
    SetInsets(kTextInset, 0, kTextInset, 0);
  }

  void MakeFocus(bool focus) override
  {
    // Only gaining the focus is refused. Giving it up must still work, because SetEnabled calls
    // this with false when the control already counts as disabled.
    if (focus && !fOwner->IsEnabled())
      return;
    // Comparing the state before and after makes a repeated request harmless: a click on the label
    // while the field has the focus does not select the text again.
    bool had = IsFocus();
    BTextView::MakeFocus(focus);
    if (IsFocus() == had)
      return;
    if (IsFocus())
      SelectAll();
    fOwner->FieldFocusChanged();
  }

protected:
  void TextChanged() override { fOwner->TextModified(); }

private:
  BTextControl* fOwner;
};

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text, BMessage* message,
                           uint32 resizingMode, uint32 flags)
  : BControl(frame, name, label, message, resizingMode, (flags & ~B_NAVIGABLE) | B_FRAME_EVENTS)
{
  // The divider comes first because FieldFrame reads it.
  fDivider = DefaultDivider();
  BRect field = FieldFrame().InsetByCopy(kFieldFrame, kFieldFrame);
  // Insetting a box narrower than its frame crosses the edges: 98 to 100 becomes 100 to 98, and
  // right is then raised to 100, giving width 0 instead of a negative one.
  field.right = std::max(field.left, field.right);
  field.bottom = std::max(field.top, field.bottom);
  fText = new Input(this, field, B_WILL_DRAW | B_FRAME_EVENTS | (flags & B_NAVIGABLE));
  fText->SetViewColor(kFieldBackground);
  fText->SetLowColor(kFieldBackground);
  // No modification message exists yet, so the initial text sends nothing through TextModified.
  fText->SetText(text);
  AddChild(fText);
}

BTextControl::~BTextControl() = default;

BTextView* BTextControl::TextView() const
{
  return fText;
}

void BTextControl::SetText(const char* text)
{
  fText->SetText(text);
}

const char* BTextControl::Text() const
{
  return fText->Text();
}

int32 BTextControl::TextLength() const
{
  return fText->TextLength();
}

void BTextControl::SetModificationMessage(BMessage* message)
{
  fModificationMessage.reset(message);
}

void BTextControl::TextModified()
{
  if (fModificationMessage)
    InvokeNotify(fModificationMessage.get());
}

void BTextControl::FieldFocusChanged()
{
  Invalidate(FieldFrame());
}

// The gap is a quarter of the font size but at least 4: a label 50.3 wide at size 12 gives 54.3,
// rounded up to 55. Without a label the field starts at the left edge.
float BTextControl::DefaultDivider() const
{
  if (Label()[0] == '\0')
    return 0;
  BFont font;
  GetFont(&font);
  return std::ceil(StringWidth(Label()) + std::max(4.0f, font.Size() / 4));
}

void BTextControl::SetDivider(float position)
{
  // Set before the early return, so that asking for the current position also stops later label
  // and font changes from moving the divider.
  fDividerSet = true;
  if (position == fDivider)
    return;
  fDivider = position;
  LayoutField();
  Invalidate();
}

BRect BTextControl::FieldFrame() const
{
  BRect bounds = Bounds();
  return BRect(bounds.left + fDivider, bounds.top, std::max(bounds.left + fDivider, bounds.right), bounds.bottom);
}

void BTextControl::LayoutField()
{
  BRect field = FieldFrame().InsetByCopy(kFieldFrame, kFieldFrame);
  field.right = std::max(field.left, field.right);
  field.bottom = std::max(field.top, field.bottom);
  BRect current = fText->Frame();
  if (!(current.LeftTop() == field.LeftTop()))
    fText->MoveTo(field.LeftTop());
  if (current.Width() != field.Width() || current.Height() != field.Height())
    fText->ResizeTo(field.Width(), field.Height());
}

void BTextControl::SetLabel(const char* label)
{
  BControl::SetLabel(label);
  if (!fDividerSet && DefaultDivider() != fDivider) {
    fDivider = DefaultDivider();
    LayoutField();
    Invalidate();
  }
}

void BTextControl::SetFont(const BFont* font, uint32 properties)
{
  // The base class takes the font first, since DefaultDivider measures the label in the control's
  // current font.
  BControl::SetFont(font, properties);
  if (!fDividerSet)
    fDivider = DefaultDivider();
  LayoutField();
  Invalidate();
}

void BTextControl::SetEnabled(bool enabled)
{
  if (enabled == IsEnabled())
    return;
  BControl::SetEnabled(enabled);
  if (!enabled && fText->IsFocus())
    fText->MakeFocus(false);
  fText->MakeEditable(enabled);
  fText->MakeSelectable(enabled);
  if (enabled)
    fText->SetFlags(fText->Flags() | B_NAVIGABLE);
  else
    fText->SetFlags(fText->Flags() & ~B_NAVIGABLE);
  // Enabling puts the fixed colours back, replacing any that were set on the text view in the
  // meantime.
  rgb_color background = enabled ? kFieldBackground : tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_LIGHTEN_1_TINT);
  rgb_color text = enabled ? kFieldText : tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_3_TINT);
  background.alpha = text.alpha = 255;
  fText->SetViewColor(background);
  fText->SetLowColor(background);
  fText->SetFontAndColor(nullptr, 0, &text);
  fText->Invalidate();
  Invalidate();
}

void BTextControl::MakeFocus(bool focus)
{
  fText->MakeFocus(focus);
}

// With a taller line of 15 the height is 15 + 2 * (2 + 2) = 23.
void BTextControl::GetPreferredSize(float* width, float* height)
{
  BFont labelFont;
  GetFont(&labelFont);
  BFont textFont;
  fText->GetFont(&textFont);
  float line = std::max(LineHeightOf(labelFont), LineHeightOf(textFont));
  if (width)
    *width = Bounds().Width();
  if (height)
    *height = line + 2 * (kFieldFrame + kFieldPadding);
}

void BTextControl::AttachedToWindow()
{
  BControl::AttachedToWindow();
  LayoutField();
}

void BTextControl::FrameResized(float newWidth, float newHeight)
{
  LayoutField();
  BControl::FrameResized(newWidth, newHeight);
}

void BTextControl::Draw(BRect updateRect)
{
  (void)updateRect;
  BRect bounds = Bounds();
  rgb_color panel = ViewColor() == B_TRANSPARENT_COLOR ? LowColor() : ViewColor();
  PushState();
  if (Label()[0] != '\0') {
    rgb_color labelColor = ui_color(B_CONTROL_TEXT_COLOR);
    if (!IsEnabled())
      labelColor = tint_color(panel, B_DARKEN_3_TINT);
    labelColor.alpha = 255;
    SetHighColor(labelColor);
    SetLowColor(panel);
    font_height fh;
    GetFontHeight(&fh);
    // Centres ascent plus descent in the bounds, whose pixel height is Height() + 1. For 23 rows,
    // ascent 11 and descent 3: 4.5 + 11 = 15.5, floored to 15.
    float baseline = std::floor(bounds.top + (bounds.Height() + 1 - (fh.ascent + fh.descent)) / 2 + fh.ascent);
    DrawString(Label(), BPoint(bounds.left, baseline));
  }

  BRect field = FieldFrame();
  if (field.Width() >= 1) {
    bool focused = fText->IsFocus();
    rgb_color border = IsEnabled() ? kFieldBorder : tint_color(panel, B_DARKEN_2_TINT);
    // Without the focus the ring takes the field's background and blends into it; with the focus
    // the border takes the ring's colour, so the two strokes form one thicker frame.
    rgb_color ring = focused ? ui_color(B_KEYBOARD_NAVIGATION_COLOR) : fText->ViewColor();
    if (focused)
      border = ring;
    border.alpha = ring.alpha = 255;
    SetHighColor(border);
    StrokeRect(field);
    SetHighColor(ring);
    // The strokes lie 0 and 1 pixels inside the box and the child starts at kFieldFrame, so a
    // thicker frame needs that constant raised too.
    StrokeRect(field.InsetByCopy(1, 1));
  }
  PopState();
}

void BTextControl::KeyDown(const char* bytes, int32 numBytes)
{
  // Enter on a disabled control does not invoke; it goes on to BControl like other keys.
  if (numBytes > 0 && bytes && static_cast<uint8>(bytes[0]) == B_ENTER && IsEnabled()) {
    Invoke();
    return;
  }
  BControl::KeyDown(bytes, numBytes);
}

void BTextControl::MouseDown(BPoint where)
{
  if (IsEnabled())
    fText->MakeFocus(true);
  else
    BControl::MouseDown(where);
}
