// The main window's input test fixture: every clock of its input in the test's hand, two products.

#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "app/RecordMessage.h"
#include "app/Records.h"
#include "kit/app/Message.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/MainWindowTill.h"
#include "tests/support/RecordFields.h"
#include "tests/support/WaitUntil.h"
#include "ui/BarcodeFilter.h"
#include "ui/HeldInputFilter.h"
#include "ui/MainView.h"
#include "ui/MainWindow.h"
#include "ui/QuorStackView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

inline constexpr uint32 kClock = kMainWindowClock;
inline constexpr bigtime_t kMs = 1000;

// The main window with a recording application object that answers nothing by itself, records
// under a guard, and every clock of its input in the test's hand: the held input's longest
// wait, the barcode filter's wake-up for typing, the status timer.
class MainWindowInputTest : public MainWindowTill {
protected:
  MainWindowInputTest()
      : MainWindowTill({"application/x-vnd.ladora-input-test", "input test", BRect(0, 0, 100, 100),
                        HeldClocks::kHeldInputAndBarcodes, ClickSound::kNone, std::chrono::seconds(120)})
  {
  }

  void SetUp() override
  {
    apple = records.Product("Apfel", "4001", 2.5f, 10);
    bread = records.Product("Brot", "4002", 1.25f, 5);
    MainWindowTill::SetUp();
  }

  // Characters held back by the barcode filter go on once its wake-up comes.
  void Settle()
  {
    ASSERT_TRUE(Idle());
    if (!Locked([&] { return window->Barcodes()->HoldsTyping(); }))
      return;
    keyClock.Advance(BarcodeFilter::kBurstWindow);
    ASSERT_TRUE(WaitUntil([&] { return !Locked([&] { return window->Barcodes()->HoldsTyping(); }); }));
    ASSERT_TRUE(Idle());
  }

  void Type(const char* text)
  {
    kit::HeadlessDisplay::TypeText(text);
    Settle();
  }

  void Press(uint8 key)
  {
    kit::HeadlessDisplay::PressKey(key);
    ASSERT_TRUE(Idle());
  }

  // The application object's answer to the save it was asked for: the request names the basket
  // as the answer must.
  static BMessage Saved(const BMessage& request)
  {
    BMessage answer(request);
    answer.what = BASKET_SAVED;
    return answer;
  }

  // The application object's answer to a scan that made a new line.
  static BMessage Added(trade_info* line)
  {
    BMessage added(ADD_TRADE);
    AddRecord(added, "tradeinfo", line, line->serial);
    return added;
  }

  std::vector<int> Counts()
  {
    std::vector<int> counts;
    for (const BMessage& update : Posted(UPDATE_TRADE))
      counts.push_back(update.GetInt8("number", -1));
    return counts;
  }

  std::vector<std::string> Barcodes()
  {
    std::vector<std::string> barcodes;
    for (const BMessage& sell : Posted(SELL_PRODUCT))
      barcodes.push_back(sell.GetString("barcode", "<none>"));
    return barcodes;
  }

  int32 Screen() { return Locked([&] { return window->ViewStack()->CurrentView(); }); }
  int32 SellPage() { return Locked([&] { return window->SalesScreen().SalePage(); }); }
  bool Holding() { return Locked([&] { return window->HeldInput()->Holding(); }); }

  // A sale of two apples, not stored, paged back to: its line has the focus.
  basket_f* PageBackToApples()
  {
    basket_f* basket = records.Basket(1134979500, BasketSaved::kNo);
    records.Line(basket, apple, 2);
    Press(B_LEFT_ARROW);
    EXPECT_EQ(SellPage(), SELL_VIEW);
    return basket;
  }

  // Space on the sale on display; returns the save request once it is pending.
  BMessage SavePending()
  {
    Press(B_SPACE);
    std::vector<BMessage> saves = Posted(SAVE_TRADE);
    EXPECT_EQ(saves.size(), 1u);
    sent->Clear();
    return saves.empty() ? BMessage() : saves.back();
  }

  // "Verkauf" from the main menu, as the menu's list sends it.
  void ChooseFromMenu(int32 index)
  {
    BMessage chosen(MAIN_MENU_MSG);
    chosen.AddPointer("source", window->MainMenu()->listView);
    chosen.AddInt32("index", index);
    Answer(chosen);
  }

  product_f* apple = nullptr;
  product_f* bread = nullptr;
};
