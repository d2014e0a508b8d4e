// BControl's label, value, enabled state, focus and invocation.

#include "kit/interface/Control.h"

#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"

// Holds the state common to controls and turns a user's action into a message. Setters return
// early when nothing changes and otherwise invalidate the view. Invoke picks the message, and
// InvokeNotify stamps and sends a copy, so the stored one can be sent again without collecting
// fields.
BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
                   uint32 flags)
  : BView(frame, name, resizingMode, flags), fLabel(label ? label : ""), fWasNavigable((flags & B_NAVIGABLE) != 0)
{
  SetMessage(message);
}

BControl::~BControl() = default;

void BControl::SetLabel(const char* label)
{
  if (fLabel == (label ? label : ""))
    return;
  fLabel.SetTo(label ? label : "");
  Invalidate();
}

void BControl::SetValue(int32 value)
{
  if (fValue == value)
    return;
  fValue = value;
  Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
  if (fEnabled == enabled)
    return;
  // Equal states have returned above, so this reads the flag only on the way from enabled to
  // disabled; reading it while disabled would record the cleared flag and lose it for good.
  if (!enabled)
    fWasNavigable = (Flags() & B_NAVIGABLE) != 0;
  fEnabled = enabled;
  if (enabled) {
    if (fWasNavigable)
      SetFlags(Flags() | B_NAVIGABLE);
  } else {
    // Calls the base version directly, so overrides of MakeFocus do not run here.
    if (IsFocus())
      BView::MakeFocus(false);
    SetFlags(Flags() & ~B_NAVIGABLE);
  }
  Invalidate();
}

void BControl::AttachedToWindow()
{
  // A view directly in a window stands on the window's panel colour.
  BView* parent = Parent();
  rgb_color color = parent ? parent->ViewColor() : ui_color(B_PANEL_BACKGROUND_COLOR);
  if (color == B_TRANSPARENT_COLOR)
    color = ui_color(B_PANEL_BACKGROUND_COLOR);
  SetViewColor(color);
  SetLowColor(color);
}

void BControl::MakeFocus(bool focus)
{
  if (focus && !fEnabled)
    return;
  if (focus == IsFocus())
    return;
  BView::MakeFocus(focus);
  Invalidate();
}

status_t BControl::Invoke(BMessage* message)
{
  const BMessage* source = message ? message : Message();
  if (!source)
    return B_BAD_VALUE;
  return InvokeNotify(source);
}

status_t BControl::InvokeNotify(const BMessage* message)
{
  if (!message)
    return B_BAD_VALUE;
  BMessage copy(*message);
  copy.AddInt64("when", system_time());
  copy.AddPointer("source", this);
  // A target that was set wins over the window; a control with neither returns B_BAD_VALUE.
  if (HasTarget())
    return Messenger().SendMessage(&copy, static_cast<BHandler*>(nullptr), Timeout());
  if (BWindow* window = Window())
    return BMessenger(window, window).SendMessage(&copy, static_cast<BHandler*>(nullptr), Timeout());
  return B_BAD_VALUE;
}
