// The notice line's place along the bottom, and saying and taking back its notices by kind.

#include "ui/NoticeLine.h"

#include <cmath>

#include "kit/interface/Font.h"
#include "ui/Theme.h"

namespace {

BRect LineFrame(BRect bounds)
{
  const float height = std::ceil(FONT_SIZE * 1.8f);
  return BRect(bounds.left, bounds.bottom - height + 1, bounds.right, bounds.bottom);
}

}  // namespace

NoticeLine::NoticeLine(BRect windowBounds)
  : BStringView(LineFrame(windowBounds), "notice line", "", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM)
{
  BFont font(be_plain_font);
  font.SetSize(FONT_SIZE);
  SetFont(&font);
  SetAlignment(B_ALIGN_CENTER);
  // A notice longer than the screen is wide is still read whole.
  SetTextFit(TextFit::kShrink);
  Hide();
}

void NoticeLine::AttachedToWindow()
{
  BStringView::AttachedToWindow();
  SetViewColor(kTradeSuccessColor);
  SetLowColor(kTradeSuccessColor);
  SetHighColor(make_color(0, 0, 0));
}

void NoticeLine::Say(Kind kind)
{
  if (kind == Kind::kNone)
    return;
  SetText(kind == Kind::kSaving ? kSavingText : kScanRefusedText);
  if (fKind == Kind::kNone)
    Show();
  fKind = kind;
}

void NoticeLine::TakeBack(Kind kind)
{
  if (fKind != kind || kind == Kind::kNone)
    return;
  fKind = Kind::kNone;
  Hide();
}
