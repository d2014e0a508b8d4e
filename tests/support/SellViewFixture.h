// The sales screen's test fixture: a sales screen alone in a window on a headless screen.

#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/Config.h"
#include "app/RecordGuard.h"
#include "app/Records.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/columnlistview/Field.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Window.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/SourceDataDir.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowLocker.h"
#include "tests/support/WorkingDirectory.h"
#include "ui/QuorStackView.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

constexpr uint32 kClock = 1200000000;  // 10.1.2008 22:20 in the test clock's zone

inline std::filesystem::path PicturesDir()
{
  return std::filesystem::path(SourceDataDir()) / "pictures";
}

// A sales screen filling an 800 × 600 headless screen, with be_app recording what it gets. The
// working directory is a fresh one that holds the shipped pictures (or none, on request).
class SellViewTest : public ::testing::Test {
protected:
  enum class Pictures { kShipped, kMissing };

  void SetUp() override { Start(Pictures::kShipped); }

  void Start(Pictures pictures)
  {
    if (pictures == Pictures::kShipped)
      std::filesystem::copy(PicturesDir(), std::filesystem::path(dir.MakeDir("pictures")));
    app.Start();

    settings.welcomeString1 = "Guten Tag";
    settings.welcomeString2 = "im Laden";
    window = new BWindow(BRect(0, 0, 799, 599), "till", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    view = new SellView(window->Bounds(), settings, records.guard, records.baskets);
    window->AddChild(view);
    window->Show();
    ASSERT_TRUE(kit::HeadlessDisplay::WaitForIdle());
  }

  void TearDown() override
  {
    if (window) {
      window->Lock();
      window->Quit();
    }
    app.Stop();
  }

  template <typename Fn>
  auto Locked(Fn fn)
  {
    return ::Locked(window, fn);
  }

  std::vector<std::vector<std::string>> RowTexts()
  {
    return Locked([&] {
      std::vector<std::vector<std::string>> rows;
      for (int32 i = 0; BRow* row = view->SaleList()->RowAt(i); ++i) {
        std::vector<std::string> texts;
        for (int32 column = 0; column < 4; ++column) {
          auto* field = static_cast<BStringField*>(row->GetField(column));
          texts.push_back(field ? field->String() : "<none>");
        }
        rows.push_back(texts);
      }
      return rows;
    });
  }

  // Whether the screen takes the focus before a sale is shown, as "Verkauf" gives it.
  enum class Focused { kNo, kYes };

  // An unstored sale of count apples (2.50 each) with the trade time 4242, shown on the sale page.
  basket_f* ShowAppleSale(uint32 count, Focused focused = Focused::kNo)
  {
    product_f* apple = records.Product("Apfel", 2.5f);
    basket_f* basket = records.Basket(4242, BasketSaved::kNo);
    records.Line(basket, apple, count);
    Locked([&] {
      SaleStack()->SelectView(SELL_VIEW);
      if (focused == Focused::kYes)
        view->MakeFocus(true);
      view->ShowBasket(RecordRef<basket_f>(basket, basket->serial));
    });
    return basket;
  }

  std::string Date() { return Locked([&] { return std::string(view->DateText()); }); }
  std::string Sum() { return Locked([&] { return std::string(view->SumText()); }); }
  rgb_color ListColor() { return Locked([&] { return view->SaleList()->Color(B_COLOR_BACKGROUND); }); }
  // The screen's two stacks, as its layout tests look at them.
  QuorStackView* SaleStack() const { return dynamic_cast<QuorStackView*>(view->FindView("sell stack")); }
  QuorStackView* StatusStack() const { return dynamic_cast<QuorStackView*>(view->FindView("status stack")); }
  basket_f* Current() { return view->CurrentBasket().Address(); }
  trade_info* FocusLine()
  {
    return Locked([&] {
      auto* row = static_cast<TradeRow*>(view->SaleList()->FocusRow());
      return row ? row->line.Address() : nullptr;
    });
  }

  // Local date and time as the title shows it, through mktime in the test zone.
  static int32 LocalTime(int year, int month, int day, int hour, int minute)
  {
    struct tm local = {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    return int32(mktime(&local));
  }

  // Messages with this code that reached the application once everything is idle, waiting up
  // to 10 s for at least `atLeast` of them.
  std::vector<BMessage> Posted(uint32 what, size_t atLeast = 0)
  {
    EXPECT_TRUE(kit::HeadlessDisplay::WaitForIdle());
    return sent->WaitForCode(what, atLeast, std::chrono::seconds(10));
  }

  kit::HeadlessDisplayScope display{800, 600};
  Watchdog watchdog{std::chrono::seconds(30), "sales screen test"};
  TempDir dir;
  WorkingDirectory workingDirectory{dir.Path()};
  TestClock clock{kClock};
  HeldRecords records;  // outlives the window
  std::shared_ptr<MessageLog> sent = std::make_shared<MessageLog>();
  RecordingApplication app{"application/x-vnd.ladora-sellview-test", sent};
  config settings;
  BWindow* window = nullptr;  // quits itself
  SellView* view = nullptr;   // belongs to the window
};
