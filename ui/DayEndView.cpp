// The line and bar the main window shows while the day's end runs.

#include "ui/DayEndView.h"

#include <algorithm>

#include "kit/app/Message.h"
#include "kit/interface/Font.h"
#include "ui/Theme.h"

namespace {

// Paints a line of text above a progress bar, in a band centred on the window's height. Update
// turns each message into the stored text and percentage and shows or hides the band; Draw works
// from those two fields alone, so Invalidate is what brings a change to the screen.
constexpr float kMargin = 40;
constexpr float kBarHeight = 36;
constexpr rgb_color kTextColor = make_color(0, 0, 0, 0);
constexpr rgb_color kBarColor = kTradeSuccessColor;

BRect Band(BRect window)
{
  const float middle = window.top + window.Height() / 2;
  // A window from 0 to 768 has its middle at 384, so the band runs from 304 to 464.
  return BRect(window.left, middle - DayEndView::kHeight / 2, window.right, middle + DayEndView::kHeight / 2);
}

}  // namespace

DayEndView::DayEndView(BRect window)
  : BView(Band(window), "day's end", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_V_CENTER, B_WILL_DRAW)
{
  SetViewColor(kViewColor);
  BFont font(be_plain_font);
  font.SetSize(FONT_SIZE);
  SetFont(&font);
  Hide();
}

void DayEndView::Update(const BMessage* message)
{
  if (message->GetBool("done", false)) {
    if (!IsHidden())
      Hide();
    return;
  }
  BString text(message->GetString("text", ""));
  // Keeps the filled part inside the bar's outline: 130 counts as 100.
  const int32 percent = std::clamp<int32>(message->GetInt32("percent", 0), 0, 100);
  text << " " << percent << " %";
  if (IsHidden())
    Show();
  // Tested after Show, so a repeated message still brings back a hidden band.
  if (text == fText && percent == fPercent)
    return;
  fText = text;
  fPercent = percent;
  Invalidate();
}

void DayEndView::Draw(BRect)
{
  const BRect bounds = Bounds();
  SetHighColor(kBorderColor);
  StrokeRect(bounds);
  font_height height{};
  GetFontHeight(&height);
  SetHighColor(kTextColor);
  SetLowColor(kViewColor);
  const float textWidth = StringWidth(fText.String());
  DrawString(fText.String(),
             BPoint(bounds.left + (bounds.Width() - textWidth) / 2, bounds.top + kMargin + height.ascent));

  const BRect bar(bounds.left + kMargin, bounds.bottom - kMargin - kBarHeight, bounds.right - kMargin,
                  bounds.bottom - kMargin);
  SetHighColor(kBorderColor);
  StrokeRect(bar);
  if (fPercent > 0) {
    BRect filled = bar.InsetByCopy(2, 2);
    // With bounds from 0 to 800 the fill can span 42 to 758; 50 % ends it at 400.
    filled.right = filled.left + (filled.Width()) * float(fPercent) / 100.0f;
    SetHighColor(kBarColor);
    FillRect(filled);
  }
}
