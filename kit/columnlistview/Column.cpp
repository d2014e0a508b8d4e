// The columns of a column list view: drawing string and integer fields and comparing them for sorting.

#include "kit/columnlistview/Column.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/columnlistview/ColumnListView.h"
#include "kit/columnlistview/Field.h"
#include "kit/interface/View.h"
#include "kit/support/String.h"

namespace {

// Every BStringField and BIntegerField, subclasses included, carries its kind.
const BStringField* AsString(const BField* field)
{
  // Null and a field of another kind both give null, so callers need a single test.
  return field && field->FieldKind() == BField::Kind::kString ? static_cast<const BStringField*>(field) : nullptr;
}

const BIntegerField* AsInteger(const BField* field)
{
  return field && field->FieldKind() == BField::Kind::kInteger ? static_cast<const BIntegerField*>(field) : nullptr;
}

// Bytes outside A to Z pass unchanged, so multi-byte UTF-8 characters are compared by their raw
// bytes.
unsigned char FoldCase(unsigned char c)
{
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

BFont FontOf(const BColumn& column, BView* parent)
{
  // The list's font wins over the parent's; with neither, a default-made font is used.
  if (column.ListView())
    return column.ListView()->ListFont();
  BFont font;
  if (parent)
    parent->GetFont(&font);
  return font;
}

// The room a cell leaves for its text.
float TextRoom(BRect rect)
{
  // Width() is right minus left, one less than the pixels covered. A cell from 0 to 99 gives 99 +
  // 1 - 10 = 90. Very narrow cells give zero or less.
  return rect.Width() + 1 - 2 * BColumn::kTextMargin;
}

}  // namespace

// Null compares as an empty string. A prefix sorts first: "ab" against "ABC" reaches 0 against 'c'
// and returns -1. Unsigned bytes put everything above 127 after ASCII.
int CompareIgnoringCase(const char* a, const char* b)
{
  const auto* p = reinterpret_cast<const unsigned char*>(a ? a : "");
  const auto* q = reinterpret_cast<const unsigned char*>(b ? b : "");
  for (;; ++p, ++q) {
    const unsigned char x = FoldCase(*p), y = FoldCase(*q);
    if (x != y)
      return x < y ? -1 : 1;
    if (x == 0)
      return 0;
  }
}

// --- BColumn ---------------------------------------------------------------------------------

BColumn::BColumn(float width, float minWidth, float maxWidth, alignment align)
  : fWidth(0), fMinWidth(minWidth), fMaxWidth(std::max(minWidth, maxWidth)), fAlignment(align)
{
  // Rounded down before clamping: 80.7 within 50 to 200 becomes 80. The initializer raises the
  // maximum to at least the minimum, because std::clamp requires ordered limits.
  fWidth = std::clamp(std::floor(width), fMinWidth, fMaxWidth);
}

BColumn::~BColumn() = default;

void BColumn::SetWidth(float width)
{
  width = std::clamp(std::floor(width), fMinWidth, fMaxWidth);
  // Compared after clamping, so pushing a column further past its limit does not repaint the list.
  if (width == fWidth)
    return;
  fWidth = width;
  if (fList)
    fList->Invalidate();
}

void BColumn::SetVisible(bool visible)
{
  if (visible == fVisible)
    return;
  fVisible = visible;
  if (fList)
    fList->Invalidate();
}

void BColumn::DrawTitle(BRect, BView*) {}

void BColumn::DrawField(BField*, BRect, BView*) {}

// The base column treats all fields as equal, so it gives a sort no order of its own.
int BColumn::CompareFields(BField*, BField*)
{
  return 0;
}

bool BColumn::AcceptsField(const BField*) const
{
  return true;
}

// --- BTitledColumn ---------------------------------------------------------------------------

BTitledColumn::BTitledColumn(const char* title, float width, float minWidth, float maxWidth, alignment align)
  : BColumn(width, minWidth, maxWidth, align), fTitle(title ? title : "")
{
}

void BTitledColumn::SetTitle(const char* title)
{
  fTitle = title ? title : "";
  // A new title changes no cell, so only the title bar is repainted, unlike a change of width,
  // visibility or fit.
  if (ListView())
    ListView()->Invalidate(ListView()->TitleRect());
}

void BTitledColumn::SetTextFit(TextFit fit)
{
  if (fit == fFit)
    return;
  fFit = fit;
  if (ListView())
    ListView()->Invalidate();
}

BFont BTitledColumn::CellFont(const char* string, BRect rect) const
{
  const BFont font = FontOf(*this, nullptr);
  if (fFit != TextFit::kShrink || !string)
    return font;
  // Both limits count: the text room across and the cell's full pixel height, again one more than
  // Height().
  return FittingFont(font, string, TextRoom(rect), rect.Height() + 1);
}

void BTitledColumn::DrawTitle(BRect rect, BView* parent)
{
  float width = 0;
  const BFont font = CellFont(fTitle.c_str(), rect);
  const std::string text = FitString(fTitle.c_str(), B_TRUNCATE_END, rect, &width, font);
  DrawString(text.c_str(), width, font, parent, rect);
}

std::string BTitledColumn::FitString(const char* string, uint32 truncation, BRect rect, float* width) const
{
  return FitString(string, truncation, rect, width, FontOf(*this, nullptr));
}

std::string BTitledColumn::FitString(const char* string, uint32 truncation, BRect rect, float* width,
                                     const BFont& font) const
{
  const float room = TextRoom(rect);
  // A cell of 10 pixels or fewer has no room once both margins are taken. The width is still set,
  // because callers pass it straight on to DrawString; it must not be null.
  if (room <= 0 || !string) {
    *width = 0;
    return {};
  }
  BString text(string);
  font.TruncateString(&text, truncation, room);
  *width = font.StringWidth(text.String());
  // The width handed back was measured after the cut, so alignment works with the text that is
  // really drawn.
  return text.Std();
}

void BTitledColumn::DrawString(const char* string, float stringWidth, const BFont& font, BView* parent, BRect rect)
{
  if (!parent)
    return;
  const BFont listFont = FontOf(*this, parent);
  // The common case skips saving the view's state and can use the list's stored font height.
  if (font == listFont) {
    DrawString(string, stringWidth, parent, rect);
    return;
  }
  // A text shrunk to its cell: drawn in its own size, the list's font left as it is.
  parent->PushState();
  // The qualified call runs BView's own SetFont even if the parent overrides it. It comes after
  // PushState so that PopState brings the old font back.
  parent->BView::SetFont(&font);
  font_height height;
  font.GetHeight(&height);
  DrawAligned(string, stringWidth, height, parent, rect);
  parent->PopState();
}

void BTitledColumn::DrawString(const char* string, float stringWidth, BView* parent, BRect rect)
{
  if (!string || !*string || !parent)
    return;
  font_height height;
  if (ListView())
    height = ListView()->ListFontHeight();
  else
    parent->GetFontHeight(&height);
  DrawAligned(string, stringWidth, height, parent, rect);
}

void BTitledColumn::DrawAligned(const char* string, float stringWidth, const font_height& height, BView* parent,
                                BRect rect)
{
  if (!string || !*string)
    return;
  float x;
  switch (Alignment()) {
    case B_ALIGN_RIGHT:
      // With right = 99 and a text 40 wide, x = 99 + 1 - 5 - 40 = 55; the text covers 55 to 94 and
      // leaves five pixels free.
      x = rect.right + 1 - kTextMargin - stringWidth;
      break;
    case B_ALIGN_CENTER:
      // Centres in the whole cell without using the margin: 100 pixels and a text 40 wide start 30
      // from the left.
      x = rect.left + (rect.Width() + 1 - stringWidth) / 2;
      break;
    case B_ALIGN_LEFT:
    default:
      x = rect.left + kTextMargin;
      break;
  }
  const float text = height.ascent + height.descent;
  // Centres ascent plus descent, then steps down to the baseline. In a 20 pixel cell with ascent
  // 11 and descent 3 the offset is (20 - 14) / 2 + 11 = 14. Rounding down keeps the offset in
  // whole pixels.
  const float baseline = rect.top + std::floor((rect.Height() + 1 - text) / 2 + height.ascent);
  parent->DrawString(string, BPoint(std::floor(x), baseline));
}

// --- BStringColumn ---------------------------------------------------------------------------

BStringColumn::BStringColumn(const char* title, float width, float minWidth, float maxWidth, uint32 truncate,
                             alignment align)
  : BTitledColumn(title, width, minWidth, maxWidth, align), fTruncate(truncate)
{
}

void BStringColumn::DrawField(BField* field, BRect rect, BView* parent)
{
  // The const is cast away because drawing writes to the field's clip cache.
  auto* stringField = const_cast<BStringField*>(AsString(field));
  if (!stringField)
    return;
  // Cutting measures the text many times; an unchanged field in an unchanged cell reuses it.
  BStringField::Clip& clip = stringField->ClipCache();
  const float room = TextRoom(rect);
  // Stamp 0 means nothing can tell whether the font changed, so the test below then always
  // measures again.
  const uint32 stamp = ListView() ? ListView()->FontStamp() : 0;
  BFont font = FontOf(*this, parent);
  // The key holds the room, font stamp, truncation and fit, but not the text, so this relies on
  // the field to reset its clip when its string changes.
  if (clip.width != room || clip.fontStamp != stamp || clip.truncation != fTruncate || clip.fit != Fit() ||
      stamp == 0) {
    font = CellFont(stringField->String(), rect);
    clip.text = FitString(stringField->String(), fTruncate, rect, &clip.textWidth, font);
    clip.width = room;
    clip.fontStamp = stamp;
    clip.truncation = fTruncate;
    clip.fit = Fit();
    // Only the size is kept. On a later hit the list's font with this size gives back the font the
    // text was measured in.
    clip.size = font.Size();
  }
  font.SetSize(clip.size);
  DrawString(clip.text.c_str(), clip.textWidth, font, parent, rect);
}

int BStringColumn::CompareFields(BField* field1, BField* field2)
{
  const BStringField* a = AsString(field1);
  const BStringField* b = AsString(field2);
  // A missing or wrong field sorts before a proper one (0 - 1 = -1), and two such fields are
  // equal, which keeps the order consistent.
  if (!a || !b)
    return (a ? 1 : 0) - (b ? 1 : 0);
  return CompareIgnoringCase(a->String(), b->String());
}

bool BStringColumn::AcceptsField(const BField* field) const
{
  return AsString(field) != nullptr;
}

// --- BIntegerColumn --------------------------------------------------------------------------

BIntegerColumn::BIntegerColumn(const char* title, float width, float minWidth, float maxWidth, alignment align)
  : BTitledColumn(title, width, minWidth, maxWidth, align)
{
}

void BIntegerColumn::DrawField(BField* field, BRect rect, BView* parent)
{
  const BIntegerField* integerField = AsInteger(field);
  if (!integerField)
    return;
  // Enough for any 32-bit value: -2147483648 takes 11 characters and the terminator.
  char text[16];
  std::snprintf(text, sizeof(text), "%d", int(integerField->Value()));
  float width = 0;
  const BFont font = CellFont(text, rect);
  const std::string fitted = FitString(text, B_TRUNCATE_END, rect, &width, font);
  DrawString(fitted.c_str(), width, font, parent, rect);
}

int BIntegerColumn::CompareFields(BField* field1, BField* field2)
{
  const BIntegerField* a = AsInteger(field1);
  const BIntegerField* b = AsInteger(field2);
  if (!a || !b)
    return (a ? 1 : 0) - (b ? 1 : 0);
  // Subtracting the values could overflow for distant numbers; the two tests cannot. For 7 and 3
  // this is 1 - 0 = 1, for equal values 0.
  return (a->Value() > b->Value()) - (a->Value() < b->Value());
}

bool BIntegerColumn::AcceptsField(const BField* field) const
{
  return AsInteger(field) != nullptr;
}
