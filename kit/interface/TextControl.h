// BTextControl: a label followed by a one-line entry field.

#pragma once

#include <memory>

#include "kit/interface/Control.h"

class BTextView;

// A label followed by a one-line entry field (a child BTextView, TextView()) that starts at the
// divider. Enter in the field invokes the control (Invoke: the message with "when" and
// "source" to the target, by default the window). Every change of the text — typed, or set
// with SetText — sends the modification message, when there is one, the same way.
//
// Fonts: SetFont on the control sets the label's font; the entry text has its own font, set
// with TextView()->SetFontAndColor. Until SetDivider is called the divider follows the label:
// its width in the control's font plus a small gap.
//
// Focus: the field, not the control, takes the keyboard focus (MakeFocus on the control hands
// it on, and Tab stops at the field: B_NAVIGABLE moves from the control's flags to the
// field's); gaining the focus selects the whole text, so typing replaces it. A disabled
// control is greyed and takes no typing and no focus. The control keeps its field fitted to
// its size, so it always has B_FRAME_EVENTS.
class BTextControl : public BControl {
public:
  BTextControl(BRect frame, const char* name, const char* label, const char* text, BMessage* message,
               uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
  ~BTextControl() override;

  virtual void SetText(const char* text);
  const char* Text() const;
  int32 TextLength() const;
  BTextView* TextView() const;

  // Takes ownership of message (null: no modification message).
  virtual void SetModificationMessage(BMessage* message);
  BMessage* ModificationMessage() const { return fModificationMessage.get(); }

  // The x position (control coordinates) where the label ends and the entry field begins.
  virtual void SetDivider(float position);
  virtual float Divider() const { return fDivider; }

  void SetLabel(const char* label) override;
  void SetEnabled(bool enabled) override;
  void MakeFocus(bool focus = true) override;
  void SetFont(const BFont* font, uint32 properties = B_FONT_ALL) override;
  // Width: the current width; height: the taller of the label's and the entry's line, plus the
  // field's frame.
  void GetPreferredSize(float* width, float* height) override;

  void AttachedToWindow() override;
  void Draw(BRect updateRect) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  void MouseDown(BPoint where) override;
  void FrameResized(float newWidth, float newHeight) override;

private:
  class Input;
  friend class Input;

  void TextModified();
  void FieldFocusChanged();
  void LayoutField();
  float DefaultDivider() const;
  BRect FieldFrame() const;  // the field's box, frame included

  Input* fText;  // a child view, owned by the view tree
  std::unique_ptr<BMessage> fModificationMessage;
  float fDivider = 0;
  bool fDividerSet = false;
};
