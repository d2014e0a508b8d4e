// ManualBCInputWindow: a small window for typing a barcode that cannot be scanned.

#pragma once

#include "kit/interface/Window.h"

class BMessenger;
class BTextControl;
class Layout;

// A small floating window, centred on the screen, for typing a barcode that cannot be scanned.
// Enter sends the text as BARCODE_ENTERED ("barcode") to the target window, exactly like a scan,
// and closes; Escape closes without sending. It has no barcode filter: scanner keys are typed
// into the field like any other.
//
// The window destroys itself when it closes; its opener keeps no use of it.
class ManualBCInputWindow : public BWindow {
public:
  // target: the window that gets the barcode (the main window). The caller shows the window.
  ManualBCInputWindow(BRect frame, const char* title, BWindow* target);
  ~ManualBCInputWindow() override;

  void MessageReceived(BMessage* message) override;

  BTextControl* BarcodeControl() const { return barcodeControl; }

private:
  Layout* layout;                 // a child of the window
  BTextControl* barcodeControl;   // a child of layout
  BMessenger* targetMessenger;    // owned
};
