// BTextView's text, selection, editing keys, caret and drawing.

#include "kit/interface/TextView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/app/Message.h"
#include "kit/interface/Window.h"

namespace {

// The modifier keys of the key message being handled.
uint32 CurrentModifiers(const BView* view)
{
  // The current message's own modifiers win because they describe the keyboard at the time of that
  // key or click. A message without the field counts as no modifiers held; modifiers() is asked
  // only when there is no window or no message being handled.
  if (BWindow* window = view->Window())
    if (BMessage* message = window->CurrentMessage())
      return uint32(message->GetInt32("modifiers", 0));
  return modifiers();
}

}  // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags)
  : BView(frame, name, resizingMode, flags)
{
  Init(textRect, nullptr, nullptr);
}

BTextView::BTextView(BRect frame, const char* name, BRect textRect, const BFont* font, const rgb_color* color,
                     uint32 resizingMode, uint32 flags)
  : BView(frame, name, resizingMode, flags)
{
  Init(textRect, font, color);
}

BTextView::~BTextView() = default;

// The text rectangle is stored as distances to the four edges, so it follows the view when that is
// resized. With bounds from 0 to 199 and a text rectangle from 4 to 195, the left and right insets
// are both 4. A rectangle reaching outside the bounds gives 0 on that side, and an invalid one
// leaves all insets at 0.
void BTextView::Init(BRect textRect, const BFont* font, const rgb_color* color)
{
  if (textRect.IsValid()) {
    BRect bounds = Bounds();
    fInsetLeft = std::max(0.0f, textRect.left - bounds.left);
    fInsetTop = std::max(0.0f, textRect.top - bounds.top);
    fInsetRight = std::max(0.0f, bounds.right - textRect.right);
    fInsetBottom = std::max(0.0f, bounds.bottom - textRect.bottom);
  }
  fTextColor = ui_color(B_DOCUMENT_TEXT_COLOR);
  fTextColor.alpha = 255;
  // Named with its class so that the override here, which lays out the text and scrolls, does not
  // run during construction.
  if (font)
    BView::SetFont(font);
  if (color)
    fTextColor = *color;
}

// --- Text ---

void BTextView::SetText(const char* text)
{
  SetText(text, text ? int32(std::strlen(text)) : 0);
}

void BTextView::SetText(const char* text, int32 length)
{
  std::string newText = text && length > 0 ? std::string(text, size_t(length)) : std::string();
  // Setting the same text again keeps the selection and the scroll position and does not call the
  // TextChanged hook.
  if (newText == fText)
    return;
  fText = std::move(newText);
  fAnchor = fCaret = TextLength();
  TextEdited();
}

char BTextView::ByteAt(int32 offset) const
{
  if (offset < 0 || offset >= TextLength())
    return '\0';
  return fText[size_t(offset)];
}

// Copies what there is of the range and terminates it. With 10 bytes of text, offset 8 and length
// 5 give 2 bytes and a '\0' in buffer[2]; a negative length gives an empty string.
void BTextView::GetText(int32 offset, int32 length, char* buffer) const
{
  if (!buffer)
    return;
  offset = Layout().ClampOffset(offset);
  length = std::clamp(length, 0, TextLength() - offset);
  std::memcpy(buffer, fText.data() + offset, size_t(length));
  buffer[length] = '\0';
}

void BTextView::Insert(const char* text)
{
  Insert(text, text ? int32(std::strlen(text)) : 0);
}

void BTextView::Insert(const char* text, int32 length)
{
  Insert(std::min(fAnchor, fCaret), text, length);
}

void BTextView::Insert(int32 offset, const char* text, int32 length)
{
  if (!text || length <= 0)
    return;
  offset = Layout().ClampOffset(offset);
  fText.insert(size_t(offset), text, size_t(length));
  // Each end of the selection moves on its own if it is at or behind the insertion. With 2 to 5
  // selected, 3 bytes inserted at 2 give 5 to 8, but inserted at 3 they become part of the
  // selection, 2 to 8.
  if (fAnchor >= offset)
    fAnchor += length;
  if (fCaret >= offset)
    fCaret += length;
  TextEdited();
}

void BTextView::Delete()
{
  Delete(std::min(fAnchor, fCaret), std::max(fAnchor, fCaret));
}

void BTextView::Delete(int32 from, int32 to)
{
  from = Layout().ClampOffset(from);
  to = Layout().ClampOffset(to);
  if (to <= from)
    return;
  fText.erase(size_t(from), size_t(to - from));
  // Maps an old offset to its place after the erase. For a deletion from 3 to 6, offset 8 becomes
  // 5, offset 4 falls back to 3 and offset 2 stays.
  auto shift = [from, to](int32 offset) {
    if (offset >= to)
      return offset - (to - from);
    return std::min(offset, from);
  };
  fAnchor = shift(fAnchor);
  fCaret = shift(fCaret);
  TextEdited();
}

// Callers set fText, fAnchor and fCaret before this. The layout must hear of the change first,
// since scrolling measures with it, and the hook comes last so that an override finds the view in
// its final state.
void BTextView::TextEdited()
{
  fLayout.TextChanged();
  ScrollToCaret();
  Invalidate();
  TextChanged();
}

// Replaces in one step, so that typing over a selection calls TextChanged once and not once each
// for a deletion and an insertion. The selection ends up empty behind the new bytes.
void BTextView::ReplaceSelection(const char* bytes, int32 length)
{
  int32 from = std::min(fAnchor, fCaret);
  int32 to = std::max(fAnchor, fCaret);
  fText.replace(size_t(from), size_t(to - from), bytes, size_t(length));
  fAnchor = fCaret = from + length;
  TextEdited();
}

// --- Selection ---

void BTextView::Select(int32 from, int32 to)
{
  from = Layout().ClampOffset(from);
  to = Layout().ClampOffset(to);
  if (to < from)
    std::swap(from, to);
  // The comparison ignores direction: a selection of the same range made from right to left keeps
  // its caret at the left end. Otherwise the caret goes to the right end.
  if (from == std::min(fAnchor, fCaret) && to == std::max(fAnchor, fCaret))
    return;
  fAnchor = from;
  fCaret = to;
  ScrollToCaret();
  Invalidate();
}

void BTextView::SelectAll()
{
  Select(0, TextLength());
}

void BTextView::GetSelection(int32* from, int32* to) const
{
  if (from)
    *from = std::min(fAnchor, fCaret);
  if (to)
    *to = std::max(fAnchor, fCaret);
}

// Moving the caret without extend brings the anchor along and so empties the selection; with
// extend the anchor stays as the fixed end.
void BTextView::SetCaret(int32 caret, bool extend)
{
  fCaret = Layout().ClampOffset(caret);
  if (!extend)
    fAnchor = fCaret;
  ScrollToCaret();
  Invalidate();
}

// --- Behaviour ---

void BTextView::MakeEditable(bool editable)
{
  if (fEditable == editable)
    return;
  fEditable = editable;
  Invalidate();
}

void BTextView::MakeSelectable(bool selectable)
{
  if (fSelectable == selectable)
    return;
  fSelectable = selectable;
  if (!selectable)
    fAnchor = fCaret;
  Invalidate();
}

void BTextView::SetWordWrap(bool wrap)
{
  if (fWordWrap == wrap)
    return;
  // The layout need not be told: Layout() hands over the new mode the next time a position is
  // asked for.
  fWordWrap = wrap;
  Invalidate();
}

void BTextView::SetSingleLine(bool singleLine)
{
  if (fSingleLine == singleLine)
    return;
  fSingleLine = singleLine;
  ScrollToCaret();
  Invalidate();
}

void BTextView::SetTextFit(TextFit fit)
{
  if (fFit == fit)
    return;
  fFit = fit;
  ScrollToCaret();
  Invalidate();
}

void BTextView::SetInsets(float left, float top, float right, float bottom)
{
  fInsetLeft = std::max(0.0f, left);
  fInsetTop = std::max(0.0f, top);
  fInsetRight = std::max(0.0f, right);
  fInsetBottom = std::max(0.0f, bottom);
  Invalidate();
}

// --- Font and colour ---

void BTextView::SetFontAndColor(const BFont* font, uint32 properties, const rgb_color* color)
{
  // This must be BView's version, because SetFont in this class calls SetFontAndColor and the two
  // would call each other without end.
  if (font)
    BView::SetFont(font, properties);
  if (color)
    fTextColor = *color;
  ScrollToCaret();
  Invalidate();
}

void BTextView::GetFontAndColor(BFont* font, rgb_color* color) const
{
  if (font)
    GetFont(font);
  if (color)
    *color = fTextColor;
}

void BTextView::SetFont(const BFont* font, uint32 properties)
{
  SetFontAndColor(font, properties, nullptr);
}

// --- Measuring ---

float BTextView::LineHeight() const
{
  font_height fh;
  GetFontHeight(&fh);
  return std::ceil(fh.ascent + fh.descent + fh.leading);
}

// The layout follows the view: its font, its size (which may change without a FrameResized
// when the view has no B_FRAME_EVENTS), its insets and modes are handed over on every use; the
// layout breaks the lines again only when one of them, or the text, changed.
const TextLayout& BTextView::Layout() const
{
  BFont font;
  GetFont(&font);
  const BRect bounds = Bounds();
  TextLayout::Room room;
  // BRect edges are inclusive, so bounds from 0 to 99 have a Width() of 99 but hold 100 pixels.
  room.width = bounds.Width() + 1;
  room.height = bounds.Height() + 1;
  room.insetLeft = fInsetLeft;
  room.insetTop = fInsetTop;
  room.insetRight = fInsetRight;
  room.insetBottom = fInsetBottom;
  room.singleLine = fSingleLine;
  room.wordWrap = fWordWrap;
  room.fit = fFit;
  fLayout.Update(font, room);
  return fLayout;
}

BFont BTextView::TextFont() const
{
  return Layout().Font();
}

int32 BTextView::CountLines() const
{
  return Layout().CountLines();
}

float BTextView::NaturalWidth() const
{
  return Layout().NaturalWidth();
}

BPoint BTextView::PointAt(int32 offset, float* height) const
{
  return Layout().PointAt(offset, height);
}

int32 BTextView::OffsetAt(BPoint point) const
{
  return Layout().OffsetAt(point);
}

void BTextView::ScrollToCaret()
{
  BRect bounds = Bounds();
  // Text that can be neither edited nor selected has no caret to follow: it stays at its
  // start, whatever size it had while it was being laid out.
  if (!fEditable && !fSelectable) {
    if (bounds.left != 0 || bounds.top != 0)
      ScrollTo(0, 0);
    return;
  }
  float viewWidth = bounds.Width() + 1;
  float viewHeight = bounds.Height() + 1;
  float lineHeight = 0;
  BPoint caret = PointAt(fCaret, &lineHeight);
  // Starting from the present scroll position, each test below moves it only as far as needed to
  // bring the caret into view.
  float x = bounds.left;
  float y = bounds.top;

  if (fSingleLine || !fWordWrap) {
    // The extra 1 is the caret's own column behind the last character. With insets of 4, text 150
    // wide and a view of 100, textRight is 159, so x can reach 59; a caret at 154 needs just that,
    // 155 - 96.
    float textRight = fInsetLeft + NaturalWidth() + 1 + fInsetRight;
    if (textRight <= viewWidth)
      x = 0;
    else {
      if (caret.x - x < fInsetLeft)
        x = caret.x - fInsetLeft;
      if (caret.x + 1 - x > viewWidth - fInsetRight)
        x = caret.x + 1 - (viewWidth - fInsetRight);
      // textRight is greater than viewWidth in this branch, so the upper limit is above 0, as
      // std::clamp requires. It also pulls the text back when it got shorter and would leave a gap
      // at the right.
      x = std::clamp(x, 0.0f, textRight - viewWidth);
    }
  } else {
    x = 0;
  }
  if (fSingleLine)
    y = 0;
  else {
    if (caret.y < y)
      y = caret.y;
    if (caret.y + lineHeight > y + viewHeight)
      y = caret.y + lineHeight - viewHeight;
    // Never further down than the text reaches: a view that grew shows its text from the top
    // again instead of staying scrolled to where the caret once was.
    const float textBottom = fInsetTop + CountLines() * lineHeight + fInsetBottom;
    y = std::clamp(y, 0.0f, std::max(0.0f, textBottom - viewHeight));
  }
  // Whole-number origins keep the content on pixel boundaries, and the comparison avoids a scroll,
  // with its full redraw, when nothing moved.
  x = std::floor(x);
  y = std::floor(y);
  if (x != bounds.left || y != bounds.top)
    ScrollTo(x, y);
}

// --- Hooks ---

void BTextView::Draw(BRect updateRect)
{
  const TextLayout& layout = Layout();
  const std::vector<TextLayout::Line>& lines = layout.Lines();
  float lineHeight = layout.LineHeight();
  const BFont textFont = layout.Font();
  font_height fh;
  textFont.GetHeight(&fh);
  int32 from = std::min(fAnchor, fCaret);
  int32 to = std::max(fAnchor, fCaret);
  bool focused = IsFocus();
  bool showSelection = focused && (fSelectable || fEditable) && from != to;
  // A transparent view has no fill of its own, so its low colour stands in as the background from
  // which the highlight is made.
  rgb_color background = ViewColor() == B_TRANSPARENT_COLOR ? LowColor() : ViewColor();
  rgb_color highlight = tint_color(background, B_DARKEN_2_TINT);
  highlight.alpha = 255;

  PushState();
  BView::SetFont(&textFont);  // for drawing only; a shrunk line keeps the view's font as set
  for (int32 i = 0; i < int32(lines.size()); ++i) {
    const TextLayout::Line& line = lines[size_t(i)];
    float top = layout.LineTop(i);
    if (top > updateRect.bottom || top + lineHeight < updateRect.top)
      continue;
    if (showSelection) {
      // The part of the selection in this line: for a line from 10 to 20 and a selection from 5 to
      // 14, it is 10 to 14. A selected '\n' is outside the line's range and shows no highlight.
      int32 a = std::max(from, line.start);
      int32 b = std::min(to, line.end);
      if (a < b) {
        SetHighColor(highlight);
        FillRect(BRect(fInsetLeft + layout.WidthOf(line.start, a), top, fInsetLeft + layout.WidthOf(line.start, b) - 1,
                       top + lineHeight - 1));
      }
    }
    if (line.end > line.start) {
      SetHighColor(fTextColor);
      SetLowColor(background);
      // DrawString places text by its baseline, which lies one ascent below the top of the line.
      DrawString(fText.data() + line.start, line.end - line.start, BPoint(fInsetLeft, top + fh.ascent));
    }
  }
  // The caret is one pixel wide and shows only for an empty selection; otherwise the highlight
  // marks the place.
  if (focused && fEditable && from == to) {
    float height = 0;
    BPoint caret = PointAt(fCaret, &height);
    SetHighColor(fTextColor);
    FillRect(BRect(caret.x, caret.y, caret.x, caret.y + height - 1));
  }
  PopState();
}

// Returns whether the key was used; on false KeyDown goes on with it as an ordinary key.
bool BTextView::HandleMovementKey(uint8 key, bool extend)
{
  int32 from = std::min(fAnchor, fCaret);
  int32 to = std::max(fAnchor, fCaret);
  switch (key) {
    case B_LEFT_ARROW:
      // Without Shift, an arrow key first collapses a selection to its edge: with 3 to 7 selected,
      // left goes to 3 and right to 7, wherever the caret was.
      SetCaret(!extend && from != to ? from : Layout().PreviousCharacter(fCaret), extend);
      return true;
    case B_RIGHT_ARROW:
      SetCaret(!extend && from != to ? to : Layout().NextCharacter(fCaret), extend);
      return true;
    case B_HOME:
      SetCaret(Layout().Lines()[size_t(Layout().LineOf(fCaret))].start, extend);
      return true;
    case B_END:
      SetCaret(Layout().Lines()[size_t(Layout().LineOf(fCaret))].end, extend);
      return true;
    case B_UP_ARROW:
    case B_DOWN_ARROW: {
      if (fSingleLine)
        return false;
      int32 line = Layout().LineOf(fCaret) + (key == B_UP_ARROW ? -1 : 1);
      // Up from the first line goes to the start of the text and down from the last line to its
      // end.
      if (line < 0 || line >= CountLines()) {
        SetCaret(line < 0 ? 0 : TextLength(), extend);
        return true;
      }
      BPoint caret = PointAt(fCaret);
      // Aiming at the middle of the target line keeps rounding at its edge from picking a
      // neighbour. The x comes from the caret's present place, so after a short line the column
      // further right is not remembered.
      SetCaret(OffsetAt(BPoint(caret.x, Layout().LineTop(line) + Layout().LineHeight() / 2)), extend);
      return true;
    }
    default:
      return false;
  }
}

void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
  if (!bytes || numBytes <= 0) {
    BView::KeyDown(bytes, numBytes);
    return;
  }
  // Unsigned, so that the first byte of a multi-byte character is above 0x20 and counts as
  // printable; as a signed char it could be negative.
  uint8 key = static_cast<uint8>(bytes[0]);
  bool extend = (CurrentModifiers(this) & B_SHIFT_KEY) != 0;

  if (fEditable || fSelectable) {
    // The moving keys come before the editable check, because a view that is only selectable uses
    // them too. Shift extends only where selecting is allowed.
    if (HandleMovementKey(key, extend && fSelectable))
      return;
  }
  if (!fEditable) {
    BView::KeyDown(bytes, numBytes);
    return;
  }
  switch (key) {
    case B_BACKSPACE:
      if (fAnchor != fCaret)
        Delete();
      else
        Delete(Layout().PreviousCharacter(fCaret), fCaret);
      return;
    case B_DELETE:
      if (fAnchor != fCaret)
        Delete();
      else
        Delete(fCaret, Layout().NextCharacter(fCaret));
      return;
    case B_ENTER:
      if (fSingleLine)
        break;
      ReplaceSelection("\n", 1);
      return;
    default:
      if (key >= 0x20) {
        ReplaceSelection(bytes, numBytes);
        return;
      }
      break;
  }
  BView::KeyDown(bytes, numBytes);
}

void BTextView::MouseDown(BPoint where)
{
  if (!fEditable && !fSelectable) {
    BView::MouseDown(where);
    return;
  }
  MakeFocus(true);
  bool extend = fSelectable && (CurrentModifiers(this) & B_SHIFT_KEY) != 0;
  // A plain click puts both ends of the selection here, and the moves that follow extend from this
  // anchor while fTracking is set.
  SetCaret(OffsetAt(where), extend);
  fTracking = fSelectable;
}

void BTextView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
  if (fTracking) {
    // A release outside the view never reaches MouseUp; the moved message still tells.
    int32 buttons = B_PRIMARY_MOUSE_BUTTON;
    // A message that says nothing of the buttons counts as one with the button held, so the drag
    // goes on.
    if (BWindow* window = Window())
      if (BMessage* message = window->CurrentMessage())
        buttons = message->GetInt32("buttons", B_PRIMARY_MOUSE_BUTTON);
    if (buttons == 0)
      fTracking = false;
    else
      SetCaret(OffsetAt(where), true);
  }
  BView::MouseMoved(where, transit, dragMessage);
}

void BTextView::MouseUp(BPoint where)
{
  fTracking = false;
  BView::MouseUp(where);
}

void BTextView::MakeFocus(bool focus)
{
  if (focus == IsFocus())
    return;
  BView::MakeFocus(focus);
  // Draw shows the highlight and the caret only in the focus view, so both gaining and losing the
  // focus need a redraw.
  Invalidate();
}

void BTextView::FrameResized(float newWidth, float newHeight)
{
  // A new size may wrap the text differently or leave the view scrolled past its end.
  ScrollToCaret();
  Invalidate();
  BView::FrameResized(newWidth, newHeight);
}

void BTextView::GetPreferredSize(float* width, float* height)
{
  // The width stays as it is because the number of wrapped lines, and so the height below, is
  // counted for that width.
  if (width)
    *width = Bounds().Width();
  if (height)
    *height = CountLines() * LineHeight() + fInsetTop + fInsetBottom;
}
