// The main menu: its list of three entries and what choosing each one does.

#pragma once

#include <memory>

#include "kit/app/Invoker.h"
#include "kit/app/Messenger.h"
#include "kit/interface/ListItem.h"
#include "kit/interface/ListView.h"
#include "kit/interface/View.h"
#include "kit/support/SupportDefs.h"

// One entry of the main menu: its text and what choosing it does (MAIN_MENU_SELL,
// MAIN_MENU_PRODUCTS or MAIN_MENU_EXIT). The list owns its items.
class MainListItem : public BStringItem {
public:
  MainListItem(int8 action, const char* text);
  ~MainListItem() override;

  int8 action;
};

// The main menu's list. Its invocation message (MAIN_MENU_MSG) goes to the main window, which
// looks up the chosen entry's action.
class MainListView : public BListView {
public:
  MainListView(BRect frame, const char* name);
  ~MainListView() override;

  // The arrow keys move the selection and Enter invokes, as in any list. Alt+Shift+F12 asks
  // whether to end the till for maintenance (kMaintenanceText); "Beenden" ends it as a closed
  // window does: no export, no power-off, status 0, so the kiosk unit leaves it ended and the
  // console offers a login. A key combination no cashier presses by chance, and asked again.
  void KeyDown(const char* bytes, int32 numBytes) override;
  void MessageReceived(BMessage* message) override;

  static constexpr const char* kMaintenanceText =
    "Kasse für die Wartung beenden?\n\nSie bleibt aus, bis der Computer neu startet; am Bildschirm "
    "erscheint die Anmeldung.";

private:
  void AskMaintenanceEnd();

  BMessenger fMaintenanceQuestion;  // the open question, if any
  std::unique_ptr<BInvoker> fMaintenanceAnswer;
};

// The main menu: one big list of three entries on a green border, page STACK_MAIN_VIEW of the
// main window. It only offers the choice; the main window carries it out.
class MainView : public BView {
public:
  // frame: the main window's bounds.
  explicit MainView(BRect frame);
  ~MainView() override;

  // Keeps the border at one eightieth of the frame and the font at 0.08 of the list's width.
  void FrameResized(float width, float height) override;
  // Hands the focus to the list.
  void MakeFocus(bool focus = true) override;

  // Insets of the list at construction, and its font size.
  static constexpr float kInsetX = 20;
  static constexpr float kInsetY = 30;
  static constexpr float kFontSize = 90;

  // A child view; the main window checks that MAIN_MENU_MSG came from it.
  MainListView* listView;
};
