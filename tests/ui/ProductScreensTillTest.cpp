// Tests of the product screens with the real application object on a stocked store: the range
// maintained from a scan to the store.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/MessageCodes.h"
#include "app/RecordGuard.h"
#include "app/RecordMessage.h"
#include "app/Records.h"
#include "app/TradeApp.h"
#include "app/WindowSide.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/ProductViewFixture.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/StockedWorld.h"
#include "tests/support/TempDir.h"
#include "tests/support/TillHarness.h"
#include "tests/support/TypeOver.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowLocker.h"
#include "tests/support/WorkingDirectory.h"
#include "ui/EditProductWindow.h"
#include "ui/ProductView.h"

using kit::HeadlessDisplay;

namespace {

// A window side with the product overview as its main window and the real editor.
class OverviewSide : public WindowSide {
public:
  OverviewSide(OverviewWindow** window, std::shared_ptr<MessageLog> invoked)
    : fOut(window), fInvoked(std::move(invoked))
  {
  }

  ~OverviewSide() override
  {
    if (fMessenger.LockTarget())
      fWindow->Quit();
  }

  BLooper* CreateMainWindow(BRect, const char*, config&, RecordGuard& guard, const RecordList<basket_f>&) override
  {
    fWindow = new OverviewWindow(BRect(0, 0, kScreenWidth - 1, kScreenHeight - 1), fInvoked, guard);
    fMessenger = BMessenger(fWindow);
    *fOut = fWindow;
    return fWindow;
  }
  void ShowMainWindow() override { fWindow->Show(); }
  int64 InitTradeTime() override { return int64(real_time_clock()); }
  void OpenProductEditor(BRect frame, const char* title, const product_f* product, bool sellAfterSave,
                         int64 tradeTime) override
  {
    (new EditProductWindow(frame, title, product, sellAfterSave, tradeTime))->Show();
  }

private:
  OverviewWindow** fOut;
  std::shared_ptr<MessageLog> fInvoked;
  OverviewWindow* fWindow = nullptr;  // closed by the application's quit
  BMessenger fMessenger;
};

class ProductScreensTillTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    StartupOptions options;
    options.programDirectory = dir.Path();
    app = std::make_unique<TradeApp>(kAppSignature, std::make_unique<OverviewSide>(&window, invoked), options);
    appThread = std::thread([this] { app->Run(); });
    // Waiting for idle counts only loops that run; the application's must have started.
    ASSERT_TRUE(WaitUntil([this] { return app->IsRunning(); }));
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  }

  void TearDown() override
  {
    app->PostMessage(B_QUIT_REQUESTED);  // closes the overview and every editor
    appThread.join();
    app.reset();
  }

  void Scan(const char* barcode)
  {
    BMessage message(BARCODE_ENTERED);
    message.AddString("barcode", barcode);
    BMessenger(window).SendMessage(&message);
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  }

  // The one open editor, once it has the keys.
  static EditProductWindow* Editor()
  {
    std::vector<EditProductWindow*> editors = Editors();
    EXPECT_EQ(editors.size(), 1u);
    if (editors.size() != 1)
      return nullptr;
    WaitUntil([&] { return HeadlessDisplay::ActiveWindow() == editors[0]; });
    return editors[0];
  }

  // Saves with the button and waits until the store has answered the overview.
  static void Save(EditProductWindow* editor)
  {
    const BRect frame = Locked(editor, [&] { return HeadlessDisplay::ViewFrame(editor->SaveButton()); });
    const BMessenger open(editor);
    HeadlessDisplay::Click(BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
    WaitUntil([&] { return !open.IsValid(); });
    ASSERT_FALSE(open.IsValid()) << "the editor closes after saving";
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  }

  std::vector<std::string> Names()
  {
    std::vector<std::string> names;
    for (const RowText& row : RowsOf(window))
      names.push_back(row.name + " " + std::to_string(row.supplies));
    return names;
  }

  std::string Stored(const char* column, const char* barcode)
  {
    return QueryValue(dir.DatabaseFile(),
                      std::string("SELECT ") + column + " FROM products WHERE barcode = '" + barcode + "'");
  }

  kit::HeadlessDisplayScope display{kScreenWidth, kScreenHeight};
  Watchdog watchdog{std::chrono::seconds(60), "product screens on a till"};
  TillDirectory dir;
  StockedWorld world{dir.DatabaseFile()};
  WorkingDirectory workingDirectory;  // the till makes its own directory the working one
  std::shared_ptr<MessageLog> invoked = std::make_shared<MessageLog>();
  OverviewWindow* window = nullptr;  // set by the window side during start-up
  std::unique_ptr<TradeApp> app;
  std::thread appThread;
};

TEST_F(ProductScreensTillTest, MaintainsTheRangeFromScanToStore)
{
  // Start-up: the products on sale by stock, the withdrawn wine without a row.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Brot 5", "Apfel 10", "Chips 20"}));
  ASSERT_EQ(InvalidOf(window).size(), 1u);
  EXPECT_EQ(InvalidOf(window)[0]->barcode, "4009");

  // The wine scanned: back on sale in the store and in the table, and in an editor.
  Scan("4009");
  EXPECT_EQ(Stored("valid", "4009"), "1");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Wein 1", "Brot 5", "Apfel 10", "Chips 20"}));
  EXPECT_TRUE(InvalidOf(window).empty());
  EditProductWindow* editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(Shown(editor).name, "Wein");

  // Goods received: 1 + 5.
  TypeOver(editor, editor->IncomingControl(), "5");
  TypeOver(editor, editor->PrizeControl(), "3,5");
  Save(editor);
  EXPECT_EQ(Stored("supplies", "4009"), "6");
  EXPECT_EQ(Stored("prize", "4009"), "3.5");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Brot 5", "Wein 6", "Apfel 10", "Chips 20"}));
  EXPECT_EQ(RowsOf(window)[1].prize, "3.50");

  // A barcode nobody has: a new product with its goods received.
  Scan("777");
  editor = Editor();
  ASSERT_NE(editor, nullptr);
  TypeOver(editor, editor->NameControl(), "Neu");
  TypeOver(editor, editor->IncomingControl(), "3");
  Save(editor);
  EXPECT_EQ(Stored("name", "777"), "Neu");
  EXPECT_EQ(Stored("supplies", "777"), "3");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Neu 3", "Brot 5", "Wein 6", "Apfel 10", "Chips 20"}));

  // The bread withdrawn from the editor its scan opened.
  Scan("4002");
  editor = Editor();
  ASSERT_NE(editor, nullptr);
  const BMessenger open(editor);
  HeadlessDisplay::FunctionKey(9);
  WaitUntil([&] { return dynamic_cast<BAlert*>(HeadlessDisplay::ActiveWindow()) != nullptr; });
  HeadlessDisplay::PressKey(B_SPACE);
  WaitUntil([&] { return !open.IsValid(); });
  ASSERT_FALSE(open.IsValid());
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  EXPECT_EQ(Stored("valid", "4002"), "0");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Neu 3", "Wein 6", "Apfel 10", "Chips 20"}));
  ASSERT_EQ(InvalidOf(window).size(), 1u);
  EXPECT_EQ(InvalidOf(window)[0]->barcode, "4002");
}

}  // namespace
