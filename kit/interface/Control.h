// BControl: a view with a label, a value and a message it sends when the user works it.

#pragma once

#include "kit/app/Invoker.h"
#include "kit/interface/View.h"
#include "kit/support/String.h"

enum : int32 { B_CONTROL_OFF = 0, B_CONTROL_ON = 1 };

// A view the user works with to send a message: a label, a value, an enabled state and an
// invocation message. Invoke sends a copy of the message with "when" (int64, system_time) and
// "source" (pointer to the control) added, to the target given with SetTarget or, when none
// was given, to the control's window. A disabled control takes no input and no keyboard focus.
// Like the platform's controls it takes on its parent's view colour when it is attached.
class BControl : public BView, public BInvoker {
public:
  BControl(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode, uint32 flags);
  ~BControl() override;

  virtual void SetLabel(const char* label);
  const char* Label() const { return fLabel.String(); }

  virtual void SetValue(int32 value);
  int32 Value() const { return fValue; }

  virtual void SetEnabled(bool enabled);
  bool IsEnabled() const { return fEnabled; }

  status_t Invoke(BMessage* message = nullptr) override;

  void AttachedToWindow() override;
  void MakeFocus(bool focus = true) override;

protected:
  // Sends a copy of message with "when" and "source" to where Invoke sends (used for messages
  // other than the invocation message, such as a text control's modification message).
  status_t InvokeNotify(const BMessage* message);

private:
  BString fLabel;
  int32 fValue = B_CONTROL_OFF;
  bool fEnabled = true;
  bool fWasNavigable;  // B_NAVIGABLE as given, restored when the control is enabled again
};
