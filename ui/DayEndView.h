// DayEndView: the line and bar the main window shows while the day's end runs.

#pragma once

// The line and bar the main window shows while the day's end runs.

#include "kit/interface/View.h"
#include "kit/support/String.h"

class BMessage;

// A band across the middle of the window, over every screen, that says what the day's end is
// doing and how far it is ("Sicherung … 30 %", and a bar filled to 30 %), so that nobody
// switches the computer off in the middle. Hidden until the first DAY_END_PROGRESS, hidden
// again by the one that says the day's end is done.
class DayEndView : public BView {
public:
  static constexpr float kHeight = 160;

  // `window`: the window's bounds; the band takes the middle of them.
  explicit DayEndView(BRect window);

  // Takes a DAY_END_PROGRESS message.
  void Update(const BMessage* message);

  void Draw(BRect updateRect) override;

  const BString& Text() const { return fText; }
  int32 Percent() const { return fPercent; }

private:
  BString fText;
  int32 fPercent = 0;
};
