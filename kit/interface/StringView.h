// BStringView: a line of text the user cannot change, aligned within its bounds.

#pragma once

#include "kit/interface/TextFit.h"
#include "kit/interface/View.h"
#include "kit/support/String.h"

// A line of text that the user cannot change: drawn in the view's font and high colour,
// vertically centred and aligned left, right or centred within the bounds. It takes on its
// parent's view colour when it is attached, so it sits on its parent's background.
//
// The text is measured and aligned in the part of the view that can be seen: its bounds cut by
// every parent's, so a label wider than the cell it sits in is measured in the cell. A text
// wider or taller than that is cut by its edges, unless the view is told to shrink it
// (SetTextFit(TextFit::kShrink)): then it is drawn whole, in the largest size of the view's font
// that fits, and a text too long even at the smallest size (kSmallestFittingSize) ends in "…".
// The view's font itself stays as set.
class BStringView : public BView {
public:
  BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              uint32 flags = B_WILL_DRAW);
  ~BStringView() override;

  void SetText(const char* text);
  const char* Text() const { return fText.String(); }
  void SetAlignment(alignment flag);
  alignment Alignment() const { return fAlign; }
  void SetTextFit(TextFit fit);
  TextFit Fit() const { return fFit; }
  // The font the text is drawn in now: the view's font, or the smaller one it is shrunk to.
  BFont DrawnFont() const;

  void AttachedToWindow() override;
  void Draw(BRect updateRect) override;
  void SetFont(const BFont* font, uint32 properties = B_FONT_ALL) override;
  // Width: the text's width; height: ascent + descent + leading of the font, rounded up.
  void GetPreferredSize(float* width, float* height) override;
  // The part of the bounds that the parents leave to be seen (view coordinates).
  BRect VisibleBounds() const;
  // The text as it is drawn: shortened with "…" when it does not fit even shrunk.
  BString DrawnText() const;

private:
  BString fText;
  alignment fAlign = B_ALIGN_LEFT;
  TextFit fFit = TextFit::kClip;
};
