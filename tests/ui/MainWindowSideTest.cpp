// Tests of the whole till on its real window side: selling, editing, exporting, closing, start-up failure.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Config.h"
#include "app/MessageCodes.h"
#include "app/RecordGuard.h"
#include "app/RecordMessage.h"
#include "app/Records.h"
#include "app/SQLConnection.h"
#include "app/TradeApp.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/columnlistview/Field.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/TextControl.h"
#include "kit/kernel/OS.h"
#include "kit/support/List.h"
#include "kit/support/Locker.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/RecordFields.h"
#include "tests/support/Scanner.h"
#include "tests/support/ManualTimerClock.h"
#include "tests/support/OtherProgramLock.h"
#include "tests/support/StockedWorld.h"
#include "tests/support/TillHarness.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowLocker.h"
#include "tests/support/WorkingDirectory.h"
#include "ui/EditProductWindow.h"
#include "ui/HeldInputFilter.h"
#include "ui/MainView.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowSide.h"
#include "ui/ProductView.h"
#include "ui/QuorStackView.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

namespace fs = std::filesystem;
using kit::HeadlessDisplay;
using namespace std::chrono_literals;

namespace {

// A fixed clock makes new trade times predictable, so they can be compared exactly and used in
// database queries.
constexpr uint32 kClock = 1300000000;

// The whole till on a 1024 × 768 headless screen: the application object on the stocked world
// (see StockedWorld) with the real window side, its loop in a thread of its own. Quitting never
// shuts anything down: the directory's configuration has shutdownOnExit off.
class RealTillTest : public ::testing::Test {
protected:
  // Runs before Start(), so the application sees the fixed time from its first reading on.
  void SetUp() override
  {
    kit::SetRealTimeClockForTesting([] { return kClock; });
  }

  // Takes things down in dependency order: other windows first, then the application loop and its
  // thread, then the application object, and the clock last.
  void TearDown() override
  {
    for (BWindow* window : HeadlessDisplay::WindowsFrontToBack()) {
      BMessenger messenger(window);
      // The main window is left to the application. LockTarget() fails for a window that has gone
      // in the meantime, and Quit() is called only with the lock held.
      if (window != mainWindow && messenger.LockTarget())
        window->Quit();
    }
    if (app) {
      // After the loop has ended there is nobody left to answer a quit request, but the thread
      // still has to be joined. Destroying a std::thread that is still joinable would terminate
      // the program.
      if (!ended.load())
        app->PostMessage(B_QUIT_REQUESTED);
      loop.join();
      // A main window that closed itself may still be in its destructor, which reads be_app.
      EXPECT_TRUE(HeadlessDisplay::WaitForIdle());
      app.reset();
    }
    kit::SetRealTimeClockForTesting({});
  }

  void Start(std::chrono::milliseconds busyTimeout = SQLiteConnection::kDefaultBusyTimeout)
  {
    StartupOptions options;
    options.programDirectory = dir.Path();
    options.busyTimeout = busyTimeout;
    auto windowSide = std::make_unique<MainWindowSide>();
    side = windowSide.get();
    app = std::make_unique<TradeApp>(kAppSignature, std::move(windowSide), options);
    mainWindow = side->Window();
    mainMessenger = BMessenger(mainWindow);
    loop = std::thread([this] {
      app->Run();
      ended = true;
    });
    // Waiting for idle counts only loops that run; the application's must have started.
    ASSERT_TRUE(WaitUntil([this] { return app->IsRunning() || ended.load(); }));
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  }

  bool Idle() { return HeadlessDisplay::WaitForIdle(); }

  // For tests in which the program ends by itself. The flag is set after Run() returns, so true
  // means that the loop is really over.
  bool WaitForEnd()
  {
    return WaitUntil([this] { return ended.load(); }, 10s);
  }

  // Goes through the messenger, so a window that has already closed shows up as a failed lock.
  template <typename Fn>
  auto Locked(Fn fn)
  {
    WindowLocker lock(mainMessenger, mainWindow);
    EXPECT_TRUE(lock.IsLocked());
    return fn();
  }

  void Scan(const char* barcode) { EXPECT_TRUE(scanner.Scan(barcode)); }

  // Waits after each key, so the next key or check meets the finished effect of this one.
  void Press(uint8 key)
  {
    HeadlessDisplay::PressKey(key);
    EXPECT_TRUE(Idle());
  }

  // Row texts of a table: the given columns as text (integer fields as numbers).
  std::vector<std::string> SaleRows()
  {
    return Locked([&] {
      std::vector<std::string> rows;
      for (int32 i = 0; BRow* row = mainWindow->SalesScreen().SaleList()->RowAt(i); ++i) {
        std::string text;
        for (int32 column = 0; column < 4; ++column)
          text += std::string(column ? " " : "") + static_cast<BStringField*>(row->GetField(column))->String();
        rows.push_back(text);
      }
      return rows;
    });
  }

  std::vector<std::string> ProductRows()
  {
    return Locked([&] {
      std::vector<std::string> rows;
      BColumnListView* list = mainWindow->Products()->Table();
      for (int32 i = 0; BRow* row = list->RowAt(i); ++i) {
        rows.push_back(std::string(static_cast<BStringField*>(row->GetField(product_table::NAME_COLUMN))->String()) +
                       " " +
                       std::to_string(
                         static_cast<BIntegerField*>(row->GetField(product_table::SUPPLIES_COLUMN))->Value()));
      }
      return rows;
    });
  }

  // Waits first, because an editor opens as the result of a message that may still be on its way.
  // The pointers stay usable only until the editor closes.
  std::vector<EditProductWindow*> Editors()
  {
    EXPECT_TRUE(Idle());
    std::vector<EditProductWindow*> found;
    for (BWindow* w : HeadlessDisplay::WindowsFrontToBack())
      if (auto* editor = dynamic_cast<EditProductWindow*>(w))
        found.push_back(editor);
    return found;
  }

  void Choose(int32 index)
  {
    // With nothing selected the first press selects entry 0, so reaching an index takes one press
    // more than its value: index 2 needs three.
    for (int32 i = 0; i <= index; ++i)
      Press(B_DOWN_ARROW);
    Press(B_ENTER);
  }

  // Members are destroyed in reverse order, so the display, declared first, outlives the
  // directory, the database helper and the application.
  kit::HeadlessDisplayScope display{1024, 768};
  Watchdog watchdog{60s, "real till test"};
  TillDirectory dir;
  StockedWorld world{dir.DatabaseFile()};
  WorkingDirectory workingDirectory;  // the till makes its own directory the working one
  std::unique_ptr<TradeApp> app;
  MainWindowSide* side = nullptr;  // owned by app
  MainWindow* mainWindow = nullptr;
  BMessenger mainMessenger;
  std::thread loop;
  // Written by the loop thread and read by the test thread, hence atomic.
  std::atomic<bool> ended{false};
  Scanner scanner;
};

TEST_F(RealTillTest, StartsFullScreenOnTheWelcomePageWithTheProductsListed)
{
  Start();
  EXPECT_EQ(HeadlessDisplay::WindowFrame(mainWindow), BRect(0, 0, 1023, 767));
  EXPECT_TRUE(HeadlessDisplay::IsCursorHidden());
  EXPECT_EQ(HeadlessDisplay::ActiveWindow(), mainWindow);
  Locked([&] {
    EXPECT_EQ(mainWindow->ViewStack()->CurrentView(), STACK_SELL_VIEW);
    EXPECT_EQ(mainWindow->SalesScreen().SalePage(), WELCOME_VIEW);
    EXPECT_EQ(mainWindow->Products()->InvalidProducts().size(), 1u);
  });
  // Lowest stock first; the withdrawn product has no row.
  EXPECT_EQ(ProductRows(), (std::vector<std::string>{"Brot 5", "Apfel 10", "Chips 20"}));
}

TEST_F(RealTillTest, ScanningTwiceAndSpaceStoreTheSaleAndLowerTheStock)
{
  Start();
  Scan("4001");
  Scan("4001");
  EXPECT_EQ(SaleRows(), std::vector<std::string>{"2 Apfel 2.50 5.00"});
  EXPECT_EQ(Locked([&] { return std::string(mainWindow->SalesScreen().SumText()); }), "5.00");
  basket_f* basket = mainWindow->SalesScreen().CurrentBasket().Address();
  ASSERT_NE(basket, nullptr);
  EXPECT_EQ(side->InitTradeTime(), int32(kClock));

  Press(B_SPACE);
  Locked([&] {
    EXPECT_EQ(mainWindow->SalesScreen().SalePage(), WELCOME_VIEW);
    EXPECT_EQ(mainWindow->SalesScreen().StatusPage(), TRADE_SUCCESS_VIEW);
  });
  const std::string db = dir.DatabaseFile();
  EXPECT_EQ(QueryValue(db, "SELECT number FROM trades WHERE date = " + std::to_string(kClock)), "2");
  EXPECT_EQ(QueryValue(db, "SELECT supplies FROM products WHERE id = " + std::to_string(world.a)), "8");
  // The stored stock reached the product overview.
  EXPECT_EQ(ProductRows(), (std::vector<std::string>{"Brot 5", "Apfel 8", "Chips 20"}));
}

// The database locked by another program while the sale is stored: the scan and the digit that
// come meanwhile are held, and once the save is through the scan starts the next sale and the
// digit sets the count of its line, which space then stores.
TEST_F(RealTillTest, WithTheDatabaseLockedASpaceAScanAndADigitStoreTheDigitAsTheNewLinesCount)
{
  OtherProgramLock other(dir.DatabaseFile());  // forked before the till starts its threads
  Start(std::chrono::minutes(2));               // the save waits for the lock as long as it takes
  ManualTimerClock heldClock;                    // and so does the held input
  Locked([&] { mainWindow->HeldInput()->SetClock(heldClock.Clock()); });
  Scan("4001");
  ASSERT_TRUE(other.Take());
  HeadlessDisplay::PressKey(B_SPACE);
  ASSERT_TRUE(WaitUntil([&] { return Locked([&] { return mainWindow->HeldInput()->AwaitsSave(); }); }));
  // The application thread waits for the lock: nothing here may wait for the whole till to idle.
  scanner.Strike("4002");
  HeadlessDisplay::TypeText("7");
  ASSERT_TRUE(WaitUntil([&] { return Locked([&] { return mainWindow->HeldInput()->HeldCount(); }) == 2; }));

  ASSERT_TRUE(other.Release());
  auto counted = [&] {
    const std::vector<std::string> rows = SaleRows();
    return std::any_of(rows.begin(), rows.end(), [](const std::string& row) { return row.rfind("7 Brot", 0) == 0; });
  };
  ASSERT_TRUE(WaitUntil([&] { return !Locked([&] { return mainWindow->HeldInput()->Holding(); }) && counted(); }));
  ASSERT_TRUE(Idle());
  Press(B_SPACE);
  const std::string db = dir.DatabaseFile();
  EXPECT_EQ(QueryValue(db, "SELECT number FROM trades WHERE productid = " + std::to_string(world.b) +
                             " ORDER BY id DESC LIMIT 1"),
            "7");
  EXPECT_EQ(QueryValue(db, "SELECT number FROM trades WHERE productid = " + std::to_string(world.a) +
                             " ORDER BY id DESC LIMIT 1"),
            "1");
}

TEST_F(RealTillTest, AScanAfterPagingBackAddsToTheStoredBasket)
{
  Start();
  Press(B_LEFT_ARROW);
  EXPECT_EQ(SaleRows(), (std::vector<std::string>{"1 Apfel 2.50 2.50", "2 Brot 1.25 2.50", "3 Chips 0.50 1.50"}));
  Press(B_LEFT_ARROW);
  EXPECT_EQ(SaleRows(), std::vector<std::string>{"2 Apfel 2.50 5.00"});
  EXPECT_EQ(side->InitTradeTime(), StockedWorld::kSingle);

  Scan("4002");
  EXPECT_EQ(SaleRows(), (std::vector<std::string>{"2 Apfel 2.50 5.00", "1 Brot 1.25 1.25"}));
  EXPECT_EQ(mainWindow->SalesScreen().CurrentBasket().Address(), app->FindBasket(StockedWorld::kSingle));
}

TEST_F(RealTillTest, AnUnknownBarcodeOpensTheEditorInSaleModeAndSellsTheSavedProduct)
{
  Start();
  Scan("9999");
  std::vector<EditProductWindow*> editors = Editors();
  ASSERT_EQ(editors.size(), 1u);
  EditProductWindow* editor = editors[0];
  BMessenger editorMessenger(editor);
  ASSERT_TRUE(editorMessenger.LockTarget());
  EXPECT_STREQ(editor->Title(), "edit product");
  EXPECT_STREQ(editor->BarcodeControl()->Text(), "9999");
  editor->NameControl()->SetText("Neu");
  editor->PrizeControl()->SetText("1.5");
  editor->Unlock();

  editorMessenger.SendMessage(EDIT_PRODUCT);
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(Editors().empty());
  // Sold into a basket with the trade time the sale had when the editor was opened.
  EXPECT_EQ(SaleRows(), std::vector<std::string>{"1 Neu 1.50 1.50"});
  basket_f* basket = mainWindow->SalesScreen().CurrentBasket().Address();
  ASSERT_NE(basket, nullptr);
  EXPECT_EQ(basket->id, int32(kClock));
}

TEST_F(RealTillTest, TheMenusLastEntryExportsAndEndsTheProgram)
{
  Start();
  Press(B_ESCAPE);
  // Escape must have brought up the menu before Choose() presses arrows, which would otherwise go
  // to the sale page.
  ASSERT_EQ(Locked([&] { return mainWindow->ViewStack()->CurrentView(); }), STACK_MAIN_VIEW);
  Choose(2);
  ASSERT_TRUE(WaitForEnd());
  // The count is taken after the program has ended, so the export must be complete by then.
  EXPECT_EQ(CountExportFiles(app->ExportPath().String()), 3);
  EXPECT_TRUE(HeadlessDisplay::WindowsFrontToBack().empty());
}

TEST_F(RealTillTest, ClosingTheWindowEndsTheProgramWithoutExport)
{
  Start();
  HeadlessDisplay::CloseRequest();
  ASSERT_TRUE(WaitForEnd());
  // Ends the program just as the menu entry does, but no files may appear: the export belongs to
  // the menu entry, not to quitting.
  EXPECT_EQ(CountExportFiles(app->ExportPath().String()), 0);
  EXPECT_TRUE(HeadlessDisplay::WindowsFrontToBack().empty());
}

TEST_F(RealTillTest, ADatabaseThatCannotBeOpenedStopsStartUpBeforeAnyWindow)
{
  // Only one directory level is created, so the database's directory cannot come into being.
  dir.SetSetting("databasePath", "missing/deeper/ladora.db");
  // Builds the application directly instead of through Start(), so the member stays empty and
  // TearDown() has no loop to end.
  StartupOptions options;
  options.programDirectory = dir.Path();
  try {
    // The constructor is expected to throw. Reaching the next line means that start-up ignored the
    // failure.
    TradeApp failing(kAppSignature, std::make_unique<MainWindowSide>(), options);
    ADD_FAILURE() << "start-up went on";
  } catch (const SQLiteError& error) {
    EXPECT_STREQ(error.Text(), "SQLite error opening database.");
  }
  EXPECT_TRUE(HeadlessDisplay::WindowsFrontToBack().empty());
}

TEST_F(RealTillTest, DestroyingTheApplicationClosesAWindowThatIsStillOpen)
{
  StartupOptions options;
  options.programDirectory = dir.Path();
  {
    // Run() is never called, so the loop can't close the window; the destructor at the end of this
    // scope has to do it.
    TradeApp neverRun(kAppSignature, std::make_unique<MainWindowSide>(), options);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(HeadlessDisplay::WindowsFrontToBack().size(), 1u);
  }
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(HeadlessDisplay::WindowsFrontToBack().empty());
}

// The window side without an application object: the trade time stays answerable from another
// thread after the window has closed by itself.
TEST(MainWindowSideTest, TheTradeTimeOutlivesTheWindow)
{
  kit::HeadlessDisplayScope display(1024, 768);
  Watchdog watchdog(30s, "window side test");
  kit::SetRealTimeClockForTesting([] { return kClock; });
  RecordGuard guard;
  product_f product;
  trade_f trade;
  RecordList<basket_f> baskets;
  auto* basket = new basket_f(1134979500);  // the list owns it
  auto* line = new trade_info{&trade, &product, basket, TRADE_STATE_ADD, 0};  // the basket owns it
  {
    BAutolock lock(guard.Lock());
    guard.TrackProduct(&product);
    guard.TrackBasket(basket);
    guard.TrackLine(line);
    baskets.AddItem(basket);
    basket->trades.AddItem(line);
  }

  {
    MainWindowSide side;
    config settings;
    BLooper* window = side.CreateMainWindow(BRect(100, 300, 400, 700), "testapp", settings, guard, baskets);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, side.Window());
    side.ShowMainWindow();
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
    EXPECT_EQ(side.InitTradeTime(), int32(kClock));

    BMessage answer(ADD_TRADE);
    AddRecord(answer, "tradeinfo", line, line->serial);
    BMessenger(window).SendMessage(&answer);
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
    EXPECT_EQ(side.InitTradeTime(), basket->id);

    // Asked from another thread while the window goes away.
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread asker([&] {
      while (!stop.load()) {
        const int32 time = side.InitTradeTime();
        if (time != basket->id && time != int32(kClock))
          ++wrong;
      }
    });
    HeadlessDisplay::CloseRequest();
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
    EXPECT_TRUE(HeadlessDisplay::WindowsFrontToBack().empty());
    stop = true;
    asker.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(side.InitTradeTime(), int32(kClock));
  }
  kit::SetRealTimeClockForTesting({});
}

}  // namespace
