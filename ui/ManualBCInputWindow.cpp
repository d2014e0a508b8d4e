// The manual barcode window's field, and sending the typed barcode like a scan.

#include "ui/ManualBCInputWindow.h"

#include "app/MessageCodes.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/interface/Font.h"
#include "kit/interface/Screen.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "ui/Layout.h"
#include "ui/MainFilter.h"
#include "ui/Theme.h"

ManualBCInputWindow::ManualBCInputWindow(BRect frame, const char* title, BWindow* target)
  : BWindow(frame, title, B_BORDERED_WINDOW_LOOK, B_FLOATING_APP_WINDOW_FEEL, B_NOT_MOVABLE, B_CURRENT_WORKSPACE)
{
  const BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
  const BRect bounds = Bounds();
  MoveTo((screen.Width() - bounds.Width()) / 2, (screen.Height() - bounds.Height()) / 2);

  targetMessenger = new BMessenger(target);

  barcodeControl = new BTextControl(BRect(0, 0, bounds.Width(), 10), "name", "Barcode: ", "", nullptr,
                                    B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);

  layout = new Layout(bounds, "LayoutV", B_FOLLOW_ALL_SIDES);
  layout->AddView(barcodeControl, 100, false);
  layout->SetViewColor(kViewColor);

  BFont font(be_plain_font);
  font.SetSize(FONT_SIZE);
  barcodeControl->SetFont(&font, B_FONT_ALL);
  // Typed text keeps its size and scrolls to the caret: it must stay readable while typed.
  barcodeControl->TextView()->SetFontAndColor(&font, B_FONT_ALL);

  // Attaching lays the control out in the middle of the window, at its height for this font.
  AddChild(layout);

  barcodeControl->SetMessage(new BMessage(BARCODE_ENTERED));
  barcodeControl->MakeFocus(true);

  AddCommonFilter(new MainFilter);
}

ManualBCInputWindow::~ManualBCInputWindow()
{
  delete targetMessenger;
}

void ManualBCInputWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case BARCODE_ENTERED: {
      BMessage barcode(BARCODE_ENTERED);
      barcode.AddString("barcode", barcodeControl->Text());
      // A target that is gone makes the send fail quietly; the window closes all the same.
      targetMessenger->SendMessage(&barcode, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
      Quit();
      break;
    }
    case ESCAPE_PRESSED:
      Quit();
      break;
    default:
      // The basket messages of the arrow keys and space, F2 and F9: nothing to do here.
      break;
  }
}
