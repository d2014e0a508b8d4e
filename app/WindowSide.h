// WindowSide: the few direct calls the application object makes into the user interface.

#pragma once

#include "app/RecordList.h"
#include "kit/support/Rect.h"
#include "kit/support/SupportDefs.h"

class BMessage;
class BLooper;
class RecordGuard;
struct basket_f;
struct config;
struct product_f;

// The few direct calls the application object makes into the user interface. Everything else
// passes as messages. The application core sees only this interface; the screens implement it,
// and tests put a fake in its place.
//
// All calls come from the application thread, in the order listed, the first two once at
// start-up. Destroying the window side must stop every thread of it that reads records (close
// the main window if it is still open): the application object destroys it before the records.
class WindowSide {
public:
  virtual ~WindowSide() = default;

  // Builds the main window, not shown yet, and returns the looper the application object's
  // messenger aims at. `settings` is only good for the duration of the call. `guard` and
  // `baskets` (the application object's list of baskets, for the sales screen) live as long as
  // the application object; the window takes the guard's lock before it reads a record or the
  // basket list, never changes the list, and follows a kept pointer only when the guard still
  // holds it.
  virtual BLooper* CreateMainWindow(BRect frame, const char* title, config& settings, RecordGuard& guard,
                                    const RecordList<basket_f>& baskets) = 0;

  // From here on the main window's thread runs and handles what the application object sends.
  virtual void ShowMainWindow() = 0;

  // The trade time of the sales screen's current basket, or the real-time clock's present time
  // when there is none. Called from the application thread while the window thread runs; it
  // reads the current basket once (the guard's lock is recursive, so the application thread may
  // hold it during the call).
  virtual int64 InitTradeTime() = 0;

  // While start-up reads its data for longer than a moment, before the main window exists: how
  // far it is, a DAY_END_PROGRESS message (app/StartupProgress.h), the last one saying it is
  // over (it comes once the main window is shown). Nothing by default.
  virtual void ShowStartupProgress(const BMessage& /*progress*/) {}

  // Opens and shows the product editor. `product` is read during the call only. In sale mode
  // (`sellAfterSave`) the editor, once saved, sends SAVE_PRODUCT and then SELL_PRODUCT with the
  // product's barcode and `tradeTime`.
  virtual void OpenProductEditor(BRect frame, const char* title, const product_f* product, bool sellAfterSave,
                                 int64 tradeTime) = 0;
};
