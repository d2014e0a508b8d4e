#pragma once

#include "kit/interface/View.h"
#include "kit/support/String.h"

// A line of text that the user cannot change: drawn in the view's font and high colour,
// vertically centred and aligned left, right or centred within the bounds. It takes on its
// parent's view colour when it is attached, so it sits on its parent's background.
class BStringView : public BView {
public:
  BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              uint32 flags = B_WILL_DRAW);
  ~BStringView() override;

  void SetText(const char* text);
  const char* Text() const { return fText.String(); }
  void SetAlignment(alignment flag);
  alignment Alignment() const { return fAlign; }

  void AttachedToWindow() override;
  void Draw(BRect updateRect) override;
  void SetFont(const BFont* font, uint32 properties = B_FONT_ALL) override;
  // Width: the text's width; height: ascent + descent + leading of the font, rounded up.
  void GetPreferredSize(float* width, float* height) override;

private:
  BString fText;
  alignment fAlign = B_ALIGN_LEFT;
};
