// MainFilter: the shortcut keys of every window of the till.

#pragma once

#include "kit/app/MessageFilter.h"

// Turns the shortcut keys into the till's messages. Escape, F2 and F9 replace the key message
// (ESCAPE_PRESSED, MANUAL_ENTER_REQUEST, INVALID_REQUEST), so the focused view never sees them;
// left arrow, right arrow and space post PREV_BASKET, NEXT_BASKET or SAVE_BASKET to the
// filter's window and let the key go on, so that lists and text fields still act on it.
//
// Installed in every window of the till. In the main window it runs before BarcodeFilter: escape
// still works in the middle of a scan, and a space read as part of a barcode also saves.
class MainFilter : public BMessageFilter {
public:
  MainFilter();
  ~MainFilter() override;

  filter_result Filter(BMessage* message, BHandler** target) override;
};
