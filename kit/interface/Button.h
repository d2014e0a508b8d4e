// BButton: a push button with a centred label.

#pragma once

#include "kit/interface/Control.h"

// A push button with a centred label. A click (press and release inside the button), or Enter
// or the space bar while it has the focus, invokes it: the message goes to the target, by
// default the window. The default button of a window (MakeDefault) is drawn with a heavier
// frame; what presses it is up to the window (an alert presses it on Enter).
class BButton : public BControl {
public:
  BButton(BRect frame, const char* name, const char* label, BMessage* message,
          uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
  ~BButton() override;

  virtual void MakeDefault(bool isDefault);
  bool IsDefault() const { return fDefault; }

  void Draw(BRect updateRect) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  void MouseDown(BPoint where) override;
  void MouseUp(BPoint where) override;
  void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
  void SetFont(const BFont* font, uint32 properties = B_FONT_ALL) override;
  // Width: the label and its margins; height: the font's line and the margins.
  void GetPreferredSize(float* width, float* height) override;

private:
  bool fDefault = false;
  bool fTracking = false;  // pressed with the mouse, not yet released
  bool fInside = false;    // the pointer is over the button while tracking
};
