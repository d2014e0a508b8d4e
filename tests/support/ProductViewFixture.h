// The product overview's test fixture: the overview in a window of its own over a store that records
// what it is asked, with helpers that read its rows and the editors it opens.

#pragma once

#include <gtest/gtest.h>

#include <atomic>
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
#include "kit/columnlistview/ColumnListView.h"
#include "kit/columnlistview/Field.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Button.h"
#include "kit/interface/Font.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "kit/support/Locker.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/RecordFields.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/TempDir.h"
#include "tests/support/TillHarness.h"
#include "tests/support/TypeOver.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowLocker.h"
#include "tests/support/WorkingDirectory.h"
#include "ui/EditProductWindow.h"
#include "ui/ProductView.h"
#include "ui/Theme.h"

constexpr int32 kScreenWidth = 1024;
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
  ~FakeStore() override { Stop(); }

  void SetWindow(BMessenger window) { fWindow = window; }

  void MessageReceived(BMessage* message) override
  {
    if (message->what == SAVE_PRODUCT) {
      // Long enough that a sender that did not wait would run ahead.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      product_f incoming;
      incoming.Instantiate(message);
      product_f* held = nullptr;
      {
        BAutolock lock(fRecords.guard.Lock());
        held = fRecords.Find(incoming.barcode);
        if (held) {
          incoming.id = held->id;
          incoming.serial = held->serial;  // still the same record
          *held = incoming;
        }
      }
      if (held) {
        BMessage update(UPDATE_PRODUCT);
        AddRecord(update, "product", held, held->serial);
        fWindow.SendMessage(&update);
      }
      storesHandled++;
    }
    RecordingApplication::MessageReceived(message);
  }

  std::atomic<int32> storesHandled{0};

private:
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
    view = new ProductView(Bounds(), guard);
    AddChild(view);
  }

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
        view->BarcodeEntered(BString(message->GetString("barcode", "")));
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
  int32 storesWhenScanReturned = -1;

private:
  std::shared_ptr<MessageLog> fLog;
};

struct RowText {
  std::string name;
  std::string prize;
  int32 supplies;
  const product_f* product;
  bool operator==(const RowText& other) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RowText& row)
{
  return out << "{" << row.name << ", " << row.prize << ", " << row.supplies << "}";
}

// What an editor window shows.
struct EditorText {
  std::string barcode, name, prize, comment, supplies, incoming;
};

inline std::vector<RowText> RowsOf(OverviewWindow* window)
{
  return Locked(window, [&] {
    std::vector<RowText> rows;
    for (int32 i = 0; auto* row = static_cast<ProductRow*>(window->view->productList->RowAt(i)); ++i) {
      auto* name = static_cast<BStringField*>(row->GetField(product_table::NAME_COLUMN));
      auto* prize = static_cast<BStringField*>(row->GetField(product_table::PRIZE_COLUMN));
      auto* supplies = static_cast<BIntegerField*>(row->GetField(product_table::SUPPLIES_COLUMN));
      rows.push_back({name ? name->String() : "<none>", prize ? prize->String() : "<none>",
                      supplies ? supplies->Value() : -9999, row->product.Address()});
    }
    return rows;
  });
}

inline std::vector<int32> SuppliesOf(OverviewWindow* window)
{
  std::vector<int32> values;
  for (const RowText& row : RowsOf(window))
    values.push_back(row.supplies);
  return values;
}

inline std::vector<const product_f*> InvalidOf(OverviewWindow* window)
{
  return Locked(window, [&] {
    std::vector<const product_f*> products;
    for (const RecordRef<product_f>& product : window->view->InvalidProducts())
      products.push_back(product.Address());
    return products;
  });
}

inline std::vector<EditProductWindow*> Editors()
{
  std::vector<EditProductWindow*> editors;
  for (BWindow* w : kit::HeadlessDisplay::WindowsFrontToBack())
    if (auto* editor = dynamic_cast<EditProductWindow*>(w))
      editors.push_back(editor);
  return editors;
}

inline EditorText Shown(EditProductWindow* editor)
{
  return Locked(editor, [&] {
    return EditorText{editor->BarcodeControl()->Text(),  editor->NameControl()->Text(),
                      editor->PrizeControl()->Text(),    editor->CommentControl()->Text(),
                      editor->SuppliesControl()->Text(), editor->IncomingControl()->Text()};
  });
}

inline void CloseEditors()
{
  for (EditProductWindow* editor : Editors()) {
    editor->Lock();
    editor->Quit();
  }
}

class ProductViewTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    app.Start();

    window = new OverviewWindow(BRect(0, 0, kScreenWidth - 1, kScreenHeight - 1), invoked, records.guard);
    app.SetWindow(BMessenger(window));
    window->storesHandled = &app.storesHandled;
    window->Show();
    ASSERT_TRUE(kit::HeadlessDisplay::WaitForIdle());
  }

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
    return ::Locked(window, fn);
  }

  ProductView* View() { return window->view; }

  // Announces products as the application object does, and waits until they are placed.
  void Announce(uint32 what, product_f* product) { Announce(what, product, product->serial); }
  void Announce(uint32 what, product_f* product, uint64 serial)
  {
    BMessage message(what);
    AddRecord(message, "product", product, serial);
    BMessenger(window).SendMessage(&message);
    ASSERT_TRUE(kit::HeadlessDisplay::WaitForIdle());
  }

  void Scan(const std::string& barcode)
  {
    BMessage message(BARCODE_ENTERED);
    message.AddString("barcode", barcode.c_str());
    BMessenger(window).SendMessage(&message);
    ASSERT_TRUE(kit::HeadlessDisplay::WaitForIdle());
  }

  std::vector<RowText> Rows() { return RowsOf(window); }
  std::vector<int32> Supplies() { return SuppliesOf(window); }
  std::vector<const product_f*> Invalid() { return InvalidOf(window); }

  kit::HeadlessDisplayScope display{kScreenWidth, kScreenHeight};
  Watchdog watchdog{std::chrono::seconds(60), "product overview test"};
  TempDir dir;
  WorkingDirectory workingDirectory{dir.Path()};  // no pictures: the editors leave gaps
  HeldRecords records;  // outlives the window and the application
  std::shared_ptr<MessageLog> sent = std::make_shared<MessageLog>();
  std::shared_ptr<MessageLog> invoked = std::make_shared<MessageLog>();
  FakeStore app{sent, records};
  OverviewWindow* window = nullptr;
};
