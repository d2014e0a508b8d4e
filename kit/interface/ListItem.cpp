// The list items' heights from the list's font, and drawing a string item.

#include "kit/interface/ListItem.h"

#include <cmath>

#include "kit/interface/Font.h"
#include "kit/interface/View.h"

namespace {

constexpr float kTextInset = 4;     // left of the text, and per outline level
constexpr float kOutlineIndent = 10;

float LineHeight(const BFont* font)
{
  font_height height;
  font->GetHeight(&height);
  return std::ceil(height.ascent + height.descent + height.leading);
}

}  // namespace

BListItem::BListItem(uint32 outlineLevel, bool expanded) : fOutlineLevel(outlineLevel), fExpanded(expanded) {}

BListItem::~BListItem() = default;

void BListItem::Update(BView* owner, const BFont* font)
{
  // Either argument may be null; the dimension that depends on it then keeps its old value.
  if (owner)
    fWidth = owner->Bounds().Width();
  if (font)
    fHeight = LineHeight(font);
}

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
  : BListItem(outlineLevel, expanded), fText(text ? text : "")
{
}

BStringItem::~BStringItem() = default;

void BStringItem::SetText(const char* text)
{
  fText.SetTo(text ? text : "");
}

void BStringItem::Update(BView* owner, const BFont* font)
{
  (void)owner;
  if (!font)
    return;
  // Text 50 wide at outline level 2 gives 50 + 8 + 20 = 78.
  SetWidth(font->StringWidth(fText.String()) + kTextInset * 2 + OutlineLevel() * kOutlineIndent);
  SetHeight(LineHeight(font) + 2 * kVerticalPadding);
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
  (void)complete;  // the background is always painted: selection changes need it anyway
  if (!owner)
    return;
  // Without the saved state, a selected item's low colour would become the next item's background
  // in a list whose view colour is transparent.
  owner->PushState();
  rgb_color background = owner->ViewColor();
  if (background == B_TRANSPARENT_COLOR)
    background = owner->LowColor();
  if (IsSelected())
    background = ui_color(B_LIST_SELECTED_BACKGROUND_COLOR);
  owner->SetHighColor(background);
  owner->FillRect(frame);
  owner->SetLowColor(background);

  rgb_color text = ui_color(IsSelected() ? B_LIST_SELECTED_ITEM_TEXT_COLOR : B_LIST_ITEM_TEXT_COLOR);
  // Disabled wins over selected: the text is a darker shade of whichever background was painted,
  // such as 113 on the selection's 190.
  if (!IsEnabled())
    text = tint_color(background, B_DARKEN_3_TINT);
  owner->SetHighColor(text);

  // Centred in the frame, which may be taller than Update made it.
  font_height height;
  owner->GetFontHeight(&height);
  float textHeight = height.ascent + height.descent;
  // In a frame from 0 to 19 with ascent 10 and descent 4, the baseline is (20 - 14) / 2 + 10 = 13.
  float baseline = std::floor(frame.top + (frame.Height() + 1 - textHeight) / 2 + height.ascent);
  float x = frame.left + kTextInset + OutlineLevel() * kOutlineIndent;
  owner->DrawString(fText.String(), BPoint(x, baseline));
  owner->PopState();
}
