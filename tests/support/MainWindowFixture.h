// The main window's test fixture: the till's main window with its helpers for screens, keys and scans.

#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "app/RecordMessage.h"
#include "app/Records.h"
#include "kit/app/Message.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/View.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/MainWindowTill.h"
#include "tests/support/RecordFields.h"
#include "tests/support/SourceDataDir.h"
#include "ui/MainView.h"
#include "ui/MainWindow.h"
#include "ui/QuorStackView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

inline constexpr uint32 kClock = kMainWindowClock;

inline std::filesystem::path DataDir()
{
  return SourceDataDir();
}

// A record named as the application object names it: its pointer and its serial (0 for one
// the guard never held).
template <typename Record>
BMessage Pointing(uint32 what, const char* field, const Record* record)
{
  BMessage message(what);
  AddRecord(message, field, record, record->serial);
  return message;
}

// Where the window stands: which screen, which page of the sales screen, which status message,
// the basket on display and the pointer.
struct State {
  int32 screen;
  int32 sellPage;
  int32 status;
  basket_f* current;
  BView* focus;
  bool cursorHidden;
};

// The main window on a 1024 × 768 headless screen, with a recording application object, hand-made
// records under a guard and a fixed clock. The working directory holds the click sound.
class MainWindowTest : public MainWindowTill {
protected:
  // The platform's own messages are logged too: the window's close request is one.
  MainWindowTest()
      : MainWindowTill({"application/x-vnd.ladora-mainwindow-test", "testapp", BRect(100, 300, 400, 700),
                        HeldClocks::kSaveNotice, ClickSound::kCopied, std::chrono::seconds(60),
                        RecordingApplication::Logged::kDispatched})
  {
  }

  State Now()
  {
    EXPECT_TRUE(Idle());
    return Locked([&] {
      return State{window->ViewStack()->CurrentView(), window->SalesScreen().SalePage(),
                   window->SalesScreen().StatusPage(), window->SalesScreen().CurrentBasket().Address(),
                   window->CurrentFocus(), app.IsCursorHidden()};
    });
  }

  // A scan as the scanner types it.
  void Scan(const char* barcode) { EXPECT_TRUE(scanner.Scan(barcode)); }

  // What the application object got, apart from the platform's own messages.
  std::vector<uint32> Requests()
  {
    EXPECT_TRUE(Idle());
    std::vector<uint32> codes;
    for (uint32 code : sent->Codes())
      if ((code >> 24) == '&')
        codes.push_back(code);
    return codes;
  }

  // Right arrow on the welcome page. Its NEXT_BASKET is posted behind the key message, so a key
  // injected right after it would be handled first; wait until the sale page is up.
  void OpenNewBasket()
  {
    kit::HeadlessDisplay::PressKey(B_RIGHT_ARROW);
    ASSERT_EQ(Now().sellPage, SELL_VIEW);
  }

  // Two stored sales, of two and then of three apples (Apfel, 4001).
  std::pair<basket_f*, basket_f*> TwoStoredAppleSales()
  {
    product_f* apple = records.Product("Apfel", "4001", 2.5f, 10);
    basket_f* first = records.Basket(1134979500, BasketSaved::kYes);
    records.Line(first, apple, 2);
    basket_f* second = records.Basket(1134979600, BasketSaved::kYes);
    records.Line(second, apple, 3);
    return {first, second};
  }

  // A sale of two apples (Apfel, 4001), stored or not, paged back to with the left arrow.
  basket_f* PageBackToApples(BasketSaved saved)
  {
    product_f* apple = records.Product("Apfel", "4001", 2.5f, 10);
    basket_f* basket = records.Basket(1134979500, saved);
    records.Line(basket, apple, 2);
    kit::HeadlessDisplay::PressKey(B_LEFT_ARROW);
    return basket;
  }

  void ToMainMenu()
  {
    kit::HeadlessDisplay::PressKey(B_ESCAPE);
    ASSERT_EQ(Now().screen, STACK_MAIN_VIEW);
  }

  // The main menu's entry at index, chosen with the arrow keys and Enter, as the assistant does.
  void Choose(int32 index)
  {
    const int32 selected = Locked([&] { return window->MainMenu()->listView->CurrentSelection(); });
    if (selected < 0)
      for (int32 i = 0; i <= index; ++i)
        kit::HeadlessDisplay::PressKey(B_DOWN_ARROW);
    else
      for (int32 i = selected; i != index; i += index > selected ? 1 : -1)
        kit::HeadlessDisplay::PressKey(index > selected ? B_DOWN_ARROW : B_UP_ARROW);
    kit::HeadlessDisplay::PressKey(B_ENTER);
    EXPECT_TRUE(Idle());
  }
};
