// Tests of the product overview: rows by stock, withdrawn products, scans and opening the editor.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/Constants.h"
#include "app/RecordGuard.h"
#include "app/RecordMessage.h"
#include "app/Records.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/columnlistview/Column.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/columnlistview/Field.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Font.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Button.h"
#include "kit/kernel/OS.h"
#include "kit/support/Locker.h"
#include "app/TradeApp.h"
#include "app/WindowSide.h"
#include "tests/support/Price.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/RecordFields.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/SameColor.h"
#include "tests/support/StockedWorld.h"
#include "tests/support/TillHarness.h"
#include "tests/support/TempDir.h"
#include "tests/support/TypeOver.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowLocker.h"
#include "tests/support/WorkingDirectory.h"
#include "ui/EditProductWindow.h"
#include "ui/ProductView.h"

namespace fs = std::filesystem;
using kit::HeadlessDisplay;
using product_table::NAME_COLUMN;
using product_table::PRIZE_COLUMN;
using product_table::SUPPLIES_COLUMN;

namespace {

// Drives the product overview in a window on a headless display and checks what the user would
// see. The fixtures send the window the messages it gets in the running program, wait until the
// loops are idle and then read the table, the withdrawn products and the editors under their
// windows' locks. In most of the tests a small store answers, writing into shared records under
// the guard's lock; the last test runs the real application object on its own thread and also
// reads the database file. Windows and application run on different threads, so a result read
// before the wait for idle could be out of date.
constexpr int32 kScreenWidth = 1024;
// Rectangles here include their last pixel, so a full-screen frame ends at width - 1 and height -
// 1.
constexpr int32 kScreenHeight = 768;

// The application object as far as the product overview sees it. It records every request and,
// like the real one, stores a SAVE_PRODUCT into the held record under the guard and then tells
// the window with UPDATE_PRODUCT.
class FakeStore : public RecordingApplication {
public:
  FakeStore(std::shared_ptr<MessageLog> log, HeldRecords& records)
    : RecordingApplication("application/x-vnd.ladora-productview-test", std::move(log)), fRecords(records)
  {
  }
  // The loop calls into this class and uses fRecords, so it must have ended before these parts are
  // destroyed; the base destructor would be too late.
  ~FakeStore() override { Stop(); }

  // Has to be called before the first SAVE_PRODUCT is handled, because the answer goes to this
  // messenger.
  void SetWindow(BMessenger window) { fWindow = window; }

  // Runs on the application's thread. A save is matched to a held record by barcode; for an
  // unknown barcode nothing is stored and no update is sent, but the request still counts as
  // handled.
  void MessageReceived(BMessage* message) override
  {
    if (message->what == SAVE_PRODUCT) {
      // Long enough that a sender that did not wait would run ahead.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      product_f incoming;
      incoming.Instantiate(message);
      product_f* held = nullptr;
      {
        // One lock spans the search and the copy, so that no reader on another thread sees a
        // half-written record.
        BAutolock lock(fRecords.guard.Lock());
        held = fRecords.Find(incoming.barcode);
        if (held) {
          // The assignment below replaces the whole record. Without first taking over id and
          // serial, the held record would get those of the message, and the pair of address and
          // serial that the page keeps would no longer match.
          incoming.id = held->id;
          incoming.serial = held->serial;  // still the same record
          *held = incoming;
        }
      }
      // Sent after the lock is released, so the window can take the guard's lock as soon as the
      // update arrives.
      if (held) {
        BMessage update(UPDATE_PRODUCT);
        AddRecord(update, "product", held, held->serial);
        fWindow.SendMessage(&update);
      }
      // Counted before the handler returns, so a sender that waits for the answer finds its own
      // store in the number.
      storesHandled++;
    }
    RecordingApplication::MessageReceived(message);
  }

  // Raised on the application's thread and read on the window's, hence atomic.
  std::atomic<int32> storesHandled{0};

private:
  // Not owned: the records must outlive this object.
  HeldRecords& fRecords;
  BMessenger fWindow;
};

// The main window's part for this page: it hands the announcements and scans to the page and
// logs the table's invocations.
class OverviewWindow : public BWindow {
public:
  OverviewWindow(BRect frame, std::shared_ptr<MessageLog> log, RecordGuard& guard)
    : BWindow(frame, "till", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0), fLog(std::move(log))
  {
    // The page fills the window. Once added as a child it belongs to the window and goes with it,
    // so there is no delete.
    view = new ProductView(Bounds(), guard);
    AddChild(view);
  }

  // Runs on the window's thread with the window locked. This is why the tests take the same lock
  // before they look at the page.
  void MessageReceived(BMessage* message) override
  {
    switch (message->what) {
      case ADD_PRODUCT:
        // At start-up every product comes in one message.
        for (const RecordRef<product_f>& product : FindRefs<product_f>(*message))
          view->AddProduct(product);
        break;
      case UPDATE_PRODUCT:
        view->UpdateProduct(FindRef<product_f>(*message));
        break;
      case BARCODE_ENTERED:
        // A message without a barcode is treated as an empty one.
        view->BarcodeEntered(BString(message->GetString("barcode", "")));
        // Read directly after the page is done with the scan. Had the page not waited for the
        // store, the store's delay would leave the count at 0 here. The pointer stays null in the
        // test with the real application object.
        if (storesHandled)
          storesWhenScanReturned = storesHandled->load();
        break;
      case PRODUCT_INVOKED:
        fLog->Add(*message);
        break;
      default:
        BWindow::MessageReceived(message);
    }
  }

  ProductView* view;
  // Set by the test: the store's count of handled SAVE_PRODUCT, read when a scan returns.
  const std::atomic<int32>* storesHandled = nullptr;
  // -1 means that no scan has returned yet, which differs from 0, a scan that returned before a
  // store was handled.
  int32 storesWhenScanReturned = -1;

private:
  // Shared with the fixture, which reads the log from the test's thread.
  std::shared_ptr<MessageLog> fLog;
};

// One table row as plain values, which can be compared after the window's lock is released. The
// address tells apart products that show the same text.
struct RowText {
  std::string name;
  std::string prize;
  int32 supplies;
  const product_f* product;
  // Compares the address as well, so two rows with equal text but different records are not equal.
  bool operator==(const RowText& other) const = default;
};

// Lets a failed comparison print readable rows. The address is left out, so rows that differ only
// in it look alike in the output.
std::ostream& operator<<(std::ostream& out, const RowText& row)
{
  return out << "{" << row.name << ", " << row.prize << ", " << row.supplies << "}";
}

// What an editor window shows.
struct EditorText {
  std::string barcode, name, prize, comment, supplies, incoming;
};

// Copies the rows in their present order on the screen, so a test of sorting just compares the
// result with a list.
std::vector<RowText> RowsOf(OverviewWindow* window)
{
  return Locked(window, [&] {
    std::vector<RowText> rows;
    // RowAt returns null past the last row, which ends the loop. The cast relies on the table
    // holding nothing but ProductRow objects.
    for (int32 i = 0; auto* row = static_cast<ProductRow*>(window->view->productList->RowAt(i)); ++i) {
      auto* name = static_cast<BStringField*>(row->GetField(NAME_COLUMN));
      auto* prize = static_cast<BStringField*>(row->GetField(PRIZE_COLUMN));
      auto* supplies = static_cast<BIntegerField*>(row->GetField(SUPPLIES_COLUMN));
      rows.push_back({name ? name->String() : "<none>", prize ? prize->String() : "<none>",
                      supplies ? supplies->Value() : -9999, row->product.Address()});
    }
    return rows;
  });
}

std::vector<int32> SuppliesOf(OverviewWindow* window)
{
  std::vector<int32> values;
  for (const RowText& row : RowsOf(window))
    values.push_back(row.supplies);
  return values;
}

// Returns addresses, in the page's own order. They serve for comparison; reading through one
// requires that the record still exists.
std::vector<const product_f*> InvalidOf(OverviewWindow* window)
{
  return Locked(window, [&] {
    std::vector<const product_f*> products;
    for (const RecordRef<product_f>& product : window->view->InvalidProducts())
      products.push_back(product.Address());
    return products;
  });
}

// The cast filters out the overview and alerts. The order is front to back, so it changes with the
// active window.
std::vector<EditProductWindow*> Editors()
{
  std::vector<EditProductWindow*> editors;
  for (BWindow* w : HeadlessDisplay::WindowsFrontToBack())
    if (auto* editor = dynamic_cast<EditProductWindow*>(w))
      editors.push_back(editor);
  return editors;
}

// Takes the six texts under one lock, so they belong to the same moment. The texts are as
// displayed, so a price of 3 reads "3.00".
EditorText Shown(EditProductWindow* editor)
{
  return Locked(editor, [&] {
    return EditorText{editor->BarcodeControl()->Text(),  editor->NameControl()->Text(),
                      editor->PrizeControl()->Text(),    editor->CommentControl()->Text(),
                      editor->SuppliesControl()->Text(), editor->IncomingControl()->Text()};
  });
}

// Works on a list made beforehand, so windows that vanish during the loop do not disturb it.
void CloseEditors()
{
  for (EditProductWindow* editor : Editors()) {
    editor->Lock();
    // Quit is called with the window locked and destroys it, so there is no Unlock and the pointer
    // must not be used afterwards.
    editor->Quit();
  }
}

// Puts the page in a window next to the fake store. Tests act through Announce and Scan, which
// return when the loops are idle, and look at the outcome through Rows, Supplies and Invalid.
class ProductViewTest : public ::testing::Test {
protected:
  // The application object comes first because windows need one. The messenger and the counter are
  // set before Show, which starts the window's loop, so no message can be handled without them.
  void SetUp() override
  {
    app.Start();

    window = new OverviewWindow(BRect(0, 0, kScreenWidth - 1, kScreenHeight - 1), invoked, records.guard);
    app.SetWindow(BMessenger(window));
    window->storesHandled = &app.storesHandled;
    window->Show();
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  }

  // Editors and overview close while the application object still runs; it is stopped last. A test
  // may have stopped it already, so Stop must stand a second call.
  void TearDown() override
  {
    CloseEditors();
    window->Lock();
    window->Quit();
    app.Stop();
  }

  template <typename Fn>
  auto Locked(Fn fn)
  {
    // The leading :: picks the free function. Without it the name would find this member, which
    // takes one argument.
    return ::Locked(window, fn);
  }

  ProductView* View() { return window->view; }

  // Announces products as the application object does, and waits until they are placed.
  void Announce(uint32 what, product_f* product) { Announce(what, product, product->serial); }
  // The serial is separate so that a test can send an address with a serial that does not belong
  // to it.
  void Announce(uint32 what, product_f* product, uint64 serial)
  {
    BMessage message(what);
    AddRecord(message, "product", product, serial);
    BMessenger(window).SendMessage(&message);
    // The message is handled on the window's thread. Without the wait a test could read the table
    // before the product is placed.
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  }

  void Scan(const std::string& barcode)
  {
    BMessage message(BARCODE_ENTERED);
    message.AddString("barcode", barcode.c_str());
    BMessenger(window).SendMessage(&message);
    // The wait also covers what the scan sets off: the store's work, the UPDATE_PRODUCT it sends
    // back and the opening of the editor.
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  }

  std::vector<RowText> Rows() { return RowsOf(window); }
  std::vector<int32> Supplies() { return SuppliesOf(window); }
  std::vector<const product_f*> Invalid() { return InvalidOf(window); }

  // The order of these members matters, as they are destroyed in reverse: the display goes after
  // the objects that use it, and the records go after the application object that refers to them.
  kit::HeadlessDisplayScope display{kScreenWidth, kScreenHeight};
  Watchdog watchdog{std::chrono::seconds(60), "product overview test"};
  TempDir dir;
  WorkingDirectory workingDirectory{dir.Path()};  // no pictures: the editors leave gaps
  HeldRecords records;  // outlives the window and the application
  // Requests that reach the application object; the next log holds the rows invoked in the table.
  std::shared_ptr<MessageLog> sent = std::make_shared<MessageLog>();
  std::shared_ptr<MessageLog> invoked = std::make_shared<MessageLog>();
  FakeStore app{sent, records};
  OverviewWindow* window = nullptr;
};

// Pins down the table as built, before a product is announced: place, columns, colours, selection
// mode and the message sent for an invoked row.
TEST_F(ProductViewTest, BuildsThePageAndTheTable)
{
  Locked([&] {
    ProductView* view = View();
    EXPECT_STREQ(view->Name(), "productview");
    EXPECT_EQ(view->ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
    EXPECT_EQ(view->Flags() & (B_WILL_DRAW | B_FRAME_EVENTS), uint32(B_WILL_DRAW | B_FRAME_EVENTS));
    EXPECT_TRUE(SameColor(view->ViewColor(), kBorderColor));
    ASSERT_EQ(view->CountChildren(), 1);

    BColumnListView* list = view->productList;
    EXPECT_EQ(view->ChildAt(0), list);
    EXPECT_STREQ(list->Name(), "product list");
    EXPECT_EQ(list->ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
    // On the 1024 by 768 screen this is (20, 30, 1003, 737): 20 from the sides, 30 from top and
    // bottom.
    EXPECT_EQ(list->Frame(), BRect(20, 30, kScreenWidth - 1 - 20, kScreenHeight - 1 - 30));

    struct ColumnCase {
      const char* title;
      float width, maxWidth;
      int32 field;
    };
    const ColumnCase columns[] = {{"Produkt", 650, 800, NAME_COLUMN},
                                  {"Preis", 140, 500, PRIZE_COLUMN},
                                  {"Vorrat", 140, 500, SUPPLIES_COLUMN}};
    ASSERT_EQ(list->CountColumns(), 3);
    for (int32 i = 0; i < 3; ++i) {
      SCOPED_TRACE(columns[i].title);
      auto* column = dynamic_cast<BTitledColumn*>(list->ColumnAt(i));
      // Stops here if the column is of another kind, since the lines below use the pointer.
      ASSERT_NE(column, nullptr);
      EXPECT_STREQ(column->Title(), columns[i].title);
      EXPECT_EQ(column->Width(), columns[i].width);
      EXPECT_EQ(column->MinWidth(), 15);
      EXPECT_EQ(column->MaxWidth(), columns[i].maxWidth);
      EXPECT_EQ(column->Alignment(), B_ALIGN_LEFT);
      EXPECT_EQ(column->LogicalFieldNum(), columns[i].field);
    }
    EXPECT_NE(dynamic_cast<BStringColumn*>(list->ColumnAt(0)), nullptr);
    EXPECT_EQ(dynamic_cast<BStringColumn*>(list->ColumnAt(1))->Truncation(), 255u);
    EXPECT_NE(dynamic_cast<BIntegerColumn*>(list->ColumnAt(2)), nullptr);

    EXPECT_TRUE(list->SortingEnabled());
    EXPECT_EQ(list->ListFont().Size(), FONT_SIZE);
    EXPECT_TRUE(SameColor(list->Color(B_COLOR_BACKGROUND), kSavedColor));
    EXPECT_TRUE(SameColor(list->Color(B_COLOR_SELECTION), kBorderColor));
    EXPECT_EQ(list->SelectionMode(), B_SINGLE_SELECTION_LIST);
    ASSERT_NE(list->InvocationMessage(), nullptr);
    EXPECT_EQ(list->InvocationMessage()->what, PRODUCT_INVOKED);
    // The message as set carries no product. Whoever handles it has to look at the table's
    // selection.
    EXPECT_TRUE(list->InvocationMessage()->IsEmpty());
    EXPECT_EQ(list->CountRows(), 0);
    // No scroll bars: the rows take the table's whole width and height.
    EXPECT_EQ(list->DataRect().right, list->Bounds().right);
    EXPECT_EQ(list->DataRect().bottom, list->Bounds().bottom);
  });
}

// The stocks 5, -2 and 12 cover a negative number and a pair that text order would swap. After the
// change to 1 the expected stocks are -2, 1, 5.
TEST_F(ProductViewTest, RowsFollowTheStockLowestFirstAndMoveWhenItChanges)
{
  product_f* five = records.Product("Brot", "4002", 1.25f, 5);
  product_f* minus = records.Product("Apfel", "4001", 3, -2);
  product_f* twelve = records.Product("Chips", "4003", 2.5f, 12);
  for (product_f* p : {five, minus, twelve})
    Announce(ADD_PRODUCT, p);

  EXPECT_EQ(Rows(), (std::vector<RowText>{{"Apfel", "3.00", -2, minus},
                                          {"Brot", "1.25", 5, five},
                                          {"Chips", "2.50", 12, twelve}}));

  {
    // The record is shared with the window's thread, so the three changes are made as one step
    // under the lock.
    BAutolock lock(records.guard.Lock());
    twelve->supplies = 1;
    twelve->name = "Kartoffelchips";
    twelve->prize = Price(9.5);
  }
  Announce(UPDATE_PRODUCT, twelve);
  EXPECT_EQ(Rows(), (std::vector<RowText>{{"Apfel", "3.00", -2, minus},
                                          {"Kartoffelchips", "9.50", 1, twelve},
                                          {"Brot", "1.25", 5, five}}));
  EXPECT_TRUE(Invalid().empty());
}

// Guards the rule that a row keeps its own values: a record changed in place becomes visible with
// UPDATE_PRODUCT and not before.
TEST_F(ProductViewTest, RowsHoldCopiesSoARecordChangedInPlaceShowsOnlyAfterUpdate)
{
  product_f* product = records.Product("Brot", "4002", 1.25f, 5);
  Announce(ADD_PRODUCT, product);
  {
    BAutolock lock(records.guard.Lock());
    product->name = "Semmel";
    product->supplies = 50;
  }
  // Without this redraw the test would not notice a row that reads its record while drawing.
  Locked([&] { View()->productList->Invalidate(); });
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  EXPECT_EQ(Rows(), (std::vector<RowText>{{"Brot", "1.25", 5, product}}));
  Announce(UPDATE_PRODUCT, product);
  EXPECT_EQ(Rows(), (std::vector<RowText>{{"Semmel", "1.25", 50, product}}));
}

// The price is a text column, so "10.00" comes first by its leading '1'. The stocks 3, 1, 2 give a
// different order at the start, so the test fails if the click has no effect.
TEST_F(ProductViewTest, SortingByThePriceColumnComparesText)
{
  product_f* ten = records.Product("Wein", "1", 10, 3);
  product_f* nine = records.Product("Sekt", "2", 9.5f, 1);
  product_f* three = records.Product("Brot", "3", 3, 2);
  for (product_f* p : {ten, nine, three})
    Announce(ADD_PRODUCT, p);

  // A click on the title "Preis" (the second column, after the 650 wide first one).
  const BPoint title = Locked([&] {
    BColumnListView* list = View()->productList;
    const BRect titles = list->TitleRect();
    // The title's x is 650 for the first column plus 70, half the width of the second. The point
    // is converted because clicks are given in screen coordinates.
    return list->ConvertToScreen(BPoint(titles.left + 650 + 70, (titles.top + titles.bottom) / 2));
  });
  HeadlessDisplay::Click(title);
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());

  std::vector<std::string> prizes;
  for (const RowText& row : Rows())
    prizes.push_back(row.prize);
  EXPECT_EQ(prizes, (std::vector<std::string>{"10.00", "3.00", "9.50"}));
}

// A product the page knows is either a row or a withdrawn entry, not both. The steps move two
// products between the two and end with one the page was not given.
TEST_F(ProductViewTest, WithdrawnProductsHaveNoRowUntilTheyAreBackOnSale)
{
  product_f* shown = records.Product("Brot", "4002", 1.25f, 5);
  product_f* withdrawn = records.Product("Wein", "4009", 3, 1, false);
  product_f* stranger = records.Product("Fremd", "9999", 1, 1);
  Announce(ADD_PRODUCT, shown);
  Announce(ADD_PRODUCT, withdrawn);
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Invalid(), (std::vector<const product_f*>{withdrawn}));

  struct Step {
    const char* what;
    product_f* product;
    bool valid;  // set on the record before UPDATE_PRODUCT
    std::vector<const product_f*> rows;
    // Expected in the order of withdrawal: the wine came in withdrawn, and the bread was appended
    // when it lost its row.
    std::vector<const product_f*> invalid;
  };
  const Step steps[] = {
    {"a shown product withdrawn loses its row", shown, false, {}, {withdrawn, shown}},
    {"withdrawn again, nothing changes", shown, false, {}, {withdrawn, shown}},
    {"back on sale, a row again", withdrawn, true, {withdrawn}, {shown}},
    {"a shown product stored again keeps its one row", withdrawn, true, {withdrawn}, {shown}},
    {"a product the page never got is ignored", stranger, true, {withdrawn}, {shown}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    {
      BAutolock lock(records.guard.Lock());
      // Just the flag changes. The page learns of it from the announcement below, not from the
      // record.
      step.product->valid = step.valid;
    }
    Announce(UPDATE_PRODUCT, step.product);
    std::vector<const product_f*> rows;
    for (const RowText& row : Rows())
      rows.push_back(row.product);
    EXPECT_EQ(rows, step.rows);
    EXPECT_EQ(Invalid(), step.invalid);
  }
}

// A record is known by its address together with its serial. An address can be used again after a
// record is gone, so the page must not follow one whose serial does not fit.
TEST_F(ProductViewTest, PairsTheGuardDoesNotHoldAreNotFollowed)
{
  product_f loose;  // never tracked: not one of the application object's records
  loose.name = "lose";
  product_f* milk = records.Product("Milch", "4001", 1.2f, 3);
  product_f* bread = records.Product("Brot", "4002", 2.0f, 5);
  struct Case {
    const char* what;
    product_f* product;
    uint64 serial;
  };
  // A held product's pointer with a serial not its own is what a pointer kept from a record
  // gone since looks like once another has taken its address.
  const Case cases[] = {
    {"never tracked", &loose, loose.serial},
    {"held, another record's serial", milk, bread->serial},
    {"held, no record's serial", milk, 0},
  };
  for (const Case& c : cases) {
    // ADD_PRODUCT and UPDATE_PRODUCT are both tried, as each is handled by a different method of
    // the page.
    Announce(ADD_PRODUCT, c.product, c.serial);
    Announce(UPDATE_PRODUCT, c.product, c.serial);
    EXPECT_TRUE(Rows().empty()) << c.what;
    EXPECT_TRUE(Invalid().empty()) << c.what;
  }

  // Once listed, the row is rewritten only for the product's own pair.
  Announce(ADD_PRODUCT, milk);
  {
    BAutolock lock(records.guard.Lock());
    milk->supplies = 9;
  }
  // If the serial were ignored, the row would now show 9. The next update, with milk's own serial,
  // proves that the row can still change.
  Announce(UPDATE_PRODUCT, milk, bread->serial);
  EXPECT_EQ(Supplies(), std::vector<int32>{3});
  Announce(UPDATE_PRODUCT, milk);
  EXPECT_EQ(Supplies(), std::vector<int32>{9});
}

// With two products of the same barcode the upper row wins. Stocks of 5, 7 and 9 put "Brot" above
// "Brot alt", although the latter was announced first.
TEST_F(ProductViewTest, ScanningAListedProductSelectsItsRowAndEditsIt)
{
  product_f* first = records.Product("Brot", "4002", 1.25f, 5, true);
  product_f* twin = records.Product("Brot alt", "4002", 1, 9, true);  // same barcode, below in stock order
  product_f* other = records.Product("Apfel", "4001", 2, 7, true);
  for (product_f* p : {twin, other, first})
    Announce(ADD_PRODUCT, p);
  {
    BAutolock lock(records.guard.Lock());
    // The row was built before this change, so the text expected in the editor shows that the scan
    // goes back to the held record.
    first->comment = "vom Baecker";
  }

  Scan("4002");
  std::vector<EditProductWindow*> editors = Editors();
  ASSERT_EQ(editors.size(), 1u);
  const EditorText text = Shown(editors[0]);
  EXPECT_EQ(text.barcode, "4002");
  EXPECT_EQ(text.name, "Brot") << "the first row in the present order";
  EXPECT_EQ(text.prize, "1.25");
  EXPECT_EQ(text.comment, "vom Baecker");
  EXPECT_EQ(text.supplies, "5");
  EXPECT_EQ(text.incoming, "0");
  Locked([&] {
    auto* focus = static_cast<ProductRow*>(View()->productList->FocusRow());
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->product.Address(), first);
    EXPECT_EQ(View()->productList->CurrentSelection(), focus);
    EXPECT_EQ(View()->productList->CurrentSelection(focus), nullptr) << "the only selected row";
  });
  // The editor has its own thread and lock; the overview's lock would not protect its title.
  editors[0]->Lock();
  EXPECT_STREQ(editors[0]->Title(), "edit product");
  editors[0]->Unlock();
  EXPECT_TRUE(sent->WithCode(SAVE_PRODUCT).empty()) << "nothing is stored for a listed product";
}

// The page must first have the product stored as valid and then open the editor. The stock of 4
// lies between the others, so the returning row has to be placed in the middle and not merely
// appended.
TEST_F(ProductViewTest, ScanningAWithdrawnProductStoresItValidThenEditsIt)
{
  records.Product("Apfel", "4001", 2, -1);
  records.Product("Chips", "4003", 1, 20);
  product_f* wine = records.Product("Wein", "4009", 3, 4, false);
  for (auto& p : records.products)
    Announce(ADD_PRODUCT, p.get());
  ASSERT_EQ(Invalid(), (std::vector<const product_f*>{wine}));

  Scan("4009");

  std::vector<BMessage> stores = sent->WithCode(SAVE_PRODUCT);
  ASSERT_EQ(stores.size(), 1u);
  product_f stored;
  // Makes sure that a valid flag missing from the message cannot pass as true.
  stored.valid = false;
  stored.Instantiate(&stores[0]);
  EXPECT_TRUE(stored.valid);
  EXPECT_EQ(stored.barcode, "4009");
  EXPECT_EQ(stored.name, "Wein");
  EXPECT_EQ(stored.prize, Price(3));
  EXPECT_EQ(stored.supplies, 4);
  // The scan returned only once the application object had stored the product.
  EXPECT_EQ(Locked([&] { return window->storesWhenScanReturned; }), 1);

  std::vector<EditProductWindow*> editors = Editors();
  ASSERT_EQ(editors.size(), 1u);
  EXPECT_EQ(Shown(editors[0]).name, "Wein");

  // The application object's UPDATE_PRODUCT gave it its row back, at its place by stock.
  EXPECT_TRUE(Invalid().empty());
  EXPECT_EQ(Supplies(), (std::vector<int32>{-1, 4, 20}));
  EXPECT_EQ(Rows()[1].product, wine);
}

// When the store cannot be reached, the withdrawn record must stay as it is. The user gets an
// editor for a new product, empty but for the barcode.
TEST_F(ProductViewTest, ScanningAWithdrawnProductWhenTheStoreIsGoneOpensANewProduct)
{
  product_f* wine = records.Product("Wein", "4009", 3, 4, false);
  Announce(ADD_PRODUCT, wine);
  // The application's loop ends (the synchronous send now fails) but leaves this window open.
  app.UnregisterWindow(window);
  app.Stop();

  Scan("4009");
  std::vector<EditProductWindow*> editors = Editors();
  ASSERT_EQ(editors.size(), 1u);
  const EditorText text = Shown(editors[0]);
  EXPECT_EQ(text.barcode, "4009");
  EXPECT_EQ(text.name, "");
  EXPECT_EQ(text.prize, "0.00");
  EXPECT_EQ(Invalid(), (std::vector<const product_f*>{wine}));
}

// An unknown barcode must reach the editor byte for byte, without a store request and without a
// new row.
TEST_F(ProductViewTest, ScanningAnUnknownBarcodeOpensAnEmptyEditorWithIt)
{
  Announce(ADD_PRODUCT, records.Product("Brot", "4002", 1.25f, 5));
  const std::string barcodes[] = {
    "4012",
    "40\t12 \"quoted\" 'x'",
    "\xD0\x9C\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE \xE7\x89\x9B\xE5\xA5\xB6",
    std::string(1000, '7'),
    "4002 ",  // not the listed barcode: the comparison is exact
  };
  for (const std::string& barcode : barcodes) {
    // The trace names the barcode of a failing round; 40 bytes are enough to recognise it.
    SCOPED_TRACE(barcode.substr(0, 40));
    Scan(barcode);
    std::vector<EditProductWindow*> editors = Editors();
    ASSERT_EQ(editors.size(), 1u);
    const EditorText text = Shown(editors[0]);
    EXPECT_EQ(text.barcode, barcode);
    EXPECT_EQ(text.name, "");
    EXPECT_EQ(text.comment, "");
    EXPECT_EQ(text.prize, "0.00");
    EXPECT_EQ(text.supplies, "0");
    EXPECT_EQ(text.incoming, "0");
    // Each round expects a single editor, so the one just read has to go before the next scan.
    CloseEditors();
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  }
  EXPECT_TRUE(sent->WithCode(SAVE_PRODUCT).empty());
  EXPECT_EQ(Rows().size(), 1u);
}

// Calls the page directly instead of scanning, with a record that is freed right after the call.
// Two calls must give two windows with their own texts.
TEST_F(ProductViewTest, EditProductCopiesATemporaryRecordAndAllowsSeveralEditors)
{
  Locked([&] {
    for (const char* name : {"eins", "zwei"}) {
      auto temporary = std::make_unique<product_f>();
      temporary->name = name;
      temporary->barcode = "77";
      temporary->supplies = 3;
      View()->EditProduct(temporary.get());
    }  // destroyed right after each call
  });
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  std::vector<std::string> names;
  for (EditProductWindow* editor : Editors())
    names.push_back(Shown(editor).name);
  // Sorted because the editors are listed by stacking order, which would make the comparison
  // depend on which one is in front.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"eins", "zwei"}));
}

// Covers both ways to invoke a row, double click and Enter, and checks that the invoked row is
// also the selected one.
TEST_F(ProductViewTest, InvokingARowReachesTheWindow)
{
  for (int32 i = 0; i < 3; ++i)
    Announce(ADD_PRODUCT, records.Product("Ware", std::to_string(i).c_str(), 1, i));
  const BPoint second = Locked([&] {
    BColumnListView* list = View()->productList;
    const BRect row = list->RowRect(1);
    return list->ConvertToScreen(BPoint(row.left + 100, (row.top + row.bottom) / 2));
  });
  HeadlessDisplay::DoubleClick(second);
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  ASSERT_EQ(invoked->WithCode(PRODUCT_INVOKED).size(), 1u);
  Locked([&] {
    auto* selected = static_cast<ProductRow*>(View()->productList->CurrentSelection());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->product.Address()->supplies, 1);
  });

  // Focus on the page must end up in its table, as the check further down confirms; the arrow key
  // then moves from row 1 to row 2.
  Locked([&] { View()->MakeFocus(true); });
  HeadlessDisplay::PressKey(B_DOWN_ARROW);
  HeadlessDisplay::PressKey(B_ENTER);
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  // Two in total: one from the double click and one from Enter.
  EXPECT_EQ(invoked->WithCode(PRODUCT_INVOKED).size(), 2u);
  Locked([&] {
    EXPECT_TRUE(View()->productList->IsFocus());
    auto* selected = static_cast<ProductRow*>(View()->productList->CurrentSelection());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->product.Address()->supplies, 2);
  });
}

TEST_F(ProductViewTest, ResizingInsetsTheTableByAnEightiethOfThePage)
{
  Locked([&] {
    window->ResizeTo(799, 599);  // the page follows the window and gets FrameResized
    const BRect expected(799.0f / 80, 599.0f / 80, 799 - 799.0f / 80, 599 - 599.0f / 80);
    const BRect table = View()->productList->Frame();
    EXPECT_FLOAT_EQ(table.left, expected.left);
    EXPECT_FLOAT_EQ(table.top, expected.top);
    EXPECT_FLOAT_EQ(table.Width(), expected.Width());
    EXPECT_FLOAT_EQ(table.Height(), expected.Height());
  });
}

// --- With the real application object on a stocked store ---------------------------------------

// A window side with the product overview as its main window and the real editor.
class OverviewSide : public WindowSide {
public:
  // Takes the address of the fixture's window pointer, which CreateMainWindow fills in. The
  // fixture's variable must therefore outlive this object.
  OverviewSide(OverviewWindow** window, std::shared_ptr<MessageLog> invoked)
    : fOut(window), fInvoked(std::move(invoked))
  {
  }

  ~OverviewSide() override
  {
    // Normally the window is already gone here. LockTarget then fails and fWindow is not touched;
    // if it succeeds, the window is locked as Quit requires.
    if (fMessenger.LockTarget())
      fWindow->Quit();
  }

  // Ignores the frame and title it is offered and builds the test's window, but passes on the
  // application's own guard, so the page reads the real records.
  BLooper* CreateMainWindow(BRect, const char*, config&, RecordGuard& guard) override
  {
    fWindow = new OverviewWindow(BRect(0, 0, kScreenWidth - 1, kScreenHeight - 1), fInvoked, guard);
    // The messenger can later tell whether the window still exists, which the bare pointer cannot.
    fMessenger = BMessenger(fWindow);
    *fOut = fWindow;
    return fWindow;
  }
  void SetBasketsList(const RecordList<basket_f>*) override {}
  void ShowMainWindow() override { fWindow->Show(); }
  int64 InitTradeTime() override { return int64(real_time_clock()); }
  // The editor is not kept: like other windows it deletes itself when it quits.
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

// Runs the whole path from scan to database. The application object loops on its own thread, while
// the test's thread plays the user and reads the results.
class ProductScreensTillTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    StartupOptions options;
    // Set before the application object is made, so that it works on the database the members
    // below have prepared.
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
    // The thread is still inside Run until the quit is through, so the object may be destroyed
    // only after the join.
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
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // The caller gets null and stops there.
    EXPECT_EQ(editors.size(), 1u);
    if (editors.size() != 1)
      return nullptr;
    // Typed keys go to the active window, so the test must not start typing before the editor has
    // become active.
    WaitUntil([&] { return HeadlessDisplay::ActiveWindow() == editors[0]; });
    return editors[0];
  }

  // Saves with the button and waits until the store has answered the overview.
  static void Save(EditProductWindow* editor)
  {
    const BRect frame = Locked(editor, [&] { return HeadlessDisplay::ViewFrame(editor->SaveButton()); });
    // Taken before the click: the editor deletes itself when it closes, so its pointer cannot be
    // asked afterwards.
    const BMessenger open(editor);
    // The middle of the button. The frame was read under the editor's lock, which is released
    // before the click so that the editor can handle it.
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

  // Reads the database file itself, so it shows what was stored and not what the application
  // object holds in memory. The value comes back as text.
  std::string Stored(const char* column, const char* barcode)
  {
    return QueryValue(dir.DatabaseFile(),
                      std::string("SELECT ") + column + " FROM products WHERE barcode = '" + barcode + "'");
  }

  kit::HeadlessDisplayScope display{kScreenWidth, kScreenHeight};
  Watchdog watchdog{std::chrono::seconds(60), "product screens on a till"};
  TillDirectory dir;
  // Needs the directory declared above it. As a member it is ready before SetUp starts the
  // application object.
  StockedWorld world{dir.DatabaseFile()};
  WorkingDirectory workingDirectory;  // the till makes its own directory the working one
  std::shared_ptr<MessageLog> invoked = std::make_shared<MessageLog>();
  OverviewWindow* window = nullptr;  // set by the window side during start-up
  std::unique_ptr<TradeApp> app;
  // Uses app, so TearDown joins it before app is reset.
  std::thread appThread;
};

// One continuous story: each part starts from the stock the one before left behind, so the parts
// cannot be run alone or reordered.
TEST_F(ProductScreensTillTest, MaintainsTheRangeFromScanToStore)
{
  // Start-up: the products on sale by stock, the withdrawn wine without a row.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Brot 5", "Apfel 10", "Chips 20"}));
  ASSERT_EQ(InvalidOf(window).size(), 1u);
  EXPECT_EQ(InvalidOf(window)[0]->barcode, "4009");

  // The wine scanned: back on sale in the store and in the table, and in an editor.
  Scan("4009");
  EXPECT_EQ(Stored("valid", "4009"), "1");
  // The wine comes back with its stock of 1 and so stands above the bread with 5.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Wein 1", "Brot 5", "Apfel 10", "Chips 20"}));
  EXPECT_TRUE(InvalidOf(window).empty());
  EditProductWindow* editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(Shown(editor).name, "Wein");

  // Goods received: 1 + 5.
  TypeOver(editor, editor->IncomingControl(), "5");
  // Typed with a decimal comma. It is stored as 3.5 and shown in the table as 3.50.
  TypeOver(editor, editor->PrizeControl(), "3,5");
  Save(editor);
  EXPECT_EQ(Stored("supplies", "4009"), "6");
  EXPECT_EQ(Stored("prize", "4009"), "3.5");
  // With 6 in stock the wine moves from the first row to the second, just below the bread.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Brot 5", "Wein 6", "Apfel 10", "Chips 20"}));
  EXPECT_EQ(RowsOf(window)[1].prize, "3.50");

  // A barcode nobody has: a new product with its goods received.
  Scan("777");
  // The earlier editor closed when it was saved, so the variable must be set anew before it is
  // used.
  editor = Editor();
  ASSERT_NE(editor, nullptr);
  TypeOver(editor, editor->NameControl(), "Neu");
  TypeOver(editor, editor->IncomingControl(), "3");
  Save(editor);
  EXPECT_EQ(Stored("name", "777"), "Neu");
  EXPECT_EQ(Stored("supplies", "777"), "3");
  // The new product has a stock of 0 + 3 and takes the first row.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Neu 3", "Brot 5", "Wein 6", "Apfel 10", "Chips 20"}));

  // The bread withdrawn from the editor its scan opened.
  Scan("4002");
  editor = Editor();
  ASSERT_NE(editor, nullptr);
  const BMessenger open(editor);
  HeadlessDisplay::FunctionKey(9);
  // The key brings up a question first. Without this wait the space bar could go to the editor
  // instead of the alert.
  WaitUntil([&] { return dynamic_cast<BAlert*>(HeadlessDisplay::ActiveWindow()) != nullptr; });
  HeadlessDisplay::PressKey(B_SPACE);
  WaitUntil([&] { return !open.IsValid(); });
  ASSERT_FALSE(open.IsValid());
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  // Withdrawing keeps the product in the database and just clears its valid flag, so a later scan
  // can bring it back as it did the wine.
  EXPECT_EQ(Stored("valid", "4002"), "0");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Neu 3", "Wein 6", "Apfel 10", "Chips 20"}));
  ASSERT_EQ(InvalidOf(window).size(), 1u);
  EXPECT_EQ(InvalidOf(window)[0]->barcode, "4002");
}

}  // namespace
