// Tests of scans and invoked rows on the product overview: the editor each opens, for a listed, a
// withdrawn or an unknown product.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "app/RecordGuard.h"
#include "app/RecordMessage.h"
#include "app/Records.h"
#include "app/WindowSide.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/columnlistview/Column.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "kit/support/Locker.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/Price.h"
#include "tests/support/ProductViewFixture.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/WindowLocker.h"
#include "ui/EditProductWindow.h"
#include "ui/ProductView.h"

using kit::HeadlessDisplay;

namespace {

// Checks which editor opens when a barcode is scanned and what happens when a row is invoked. A
// scan travels as BARCODE_ENTERED to the window, which hands it to the page; the test then finds
// the editor among the open windows and reads its fields. For a withdrawn product the page first
// sends SAVE_PRODUCT to the application object and waits, and the log of sent messages shows
// whether a store took place. Invoked rows come back to the window as PRODUCT_INVOKED and are
// counted in a second log.
TEST_F(ProductViewTest, ScanningAListedProductSelectsItsRowAndEditsIt)
{
  product_f* first = records.Product("Brot", "4002", 1.25f, 5, true);
  product_f* twin = records.Product("Brot alt", "4002", 1, 9, true);  // same barcode, below in stock order
  product_f* other = records.Product("Apfel", "4001", 2, 7, true);
  // The twin arrives first but has the higher stock. The rows stand as 5, 7, 9, so a search in
  // order of arrival would find the wrong product.
  for (product_f* p : {twin, other, first})
    Announce(ADD_PRODUCT, p);
  {
    BAutolock lock(records.guard.Lock());
    // Changed after the announcement and without an update. The editor can show this comment only
    // if the scan reads the held record, not what was known when the row was made.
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
    // Given a row, CurrentSelection returns the next selected one after it, so null means there is
    // no second.
    EXPECT_EQ(View()->productList->CurrentSelection(focus), nullptr) << "the only selected row";
  });
  editors[0]->Lock();
  EXPECT_STREQ(editors[0]->Title(), "edit product");
  editors[0]->Unlock();
  EXPECT_TRUE(sent->WithCode(SAVE_PRODUCT).empty()) << "nothing is stored for a listed product";
}

TEST_F(ProductViewTest, ScanningAWithdrawnProductStoresItValidThenEditsIt)
{
  records.Product("Apfel", "4001", 2, -1);
  records.Product("Chips", "4003", 1, 20);
  product_f* wine = records.Product("Wein", "4009", 3, 4, false);
  // Announces the withdrawn wine along with the others; the page itself decides that it gets no
  // row.
  for (auto& p : records.products)
    Announce(ADD_PRODUCT, p.get());
  ASSERT_EQ(Invalid(), (std::vector<const product_f*>{wine}));

  Scan("4009");

  std::vector<BMessage> stores = sent->WithCode(SAVE_PRODUCT);
  ASSERT_EQ(stores.size(), 1u);
  product_f stored;
  // Set to false first, so that the true expected below can only come from the message.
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

TEST_F(ProductViewTest, ScanningAWithdrawnProductWhenTheStoreIsGoneOpensANewProduct)
{
  product_f* wine = records.Product("Wein", "4009", 3, 4, false);
  Announce(ADD_PRODUCT, wine);
  // The application's loop ends (the synchronous send now fails) but leaves this window open.
  app.UnregisterWindow(window);
  app.Stop();

  // The send fails, so the page cannot put the wine back on sale and falls back to an empty
  // product with the scanned barcode.
  Scan("4009");
  std::vector<EditProductWindow*> editors = Editors();
  ASSERT_EQ(editors.size(), 1u);
  const EditorText text = Shown(editors[0]);
  EXPECT_EQ(text.barcode, "4009");
  EXPECT_EQ(text.name, "");
  EXPECT_EQ(text.prize, "0.00");
  // No UPDATE_PRODUCT came back, so the wine is still among the withdrawn products.
  EXPECT_EQ(Invalid(), (std::vector<const product_f*>{wine}));
}

TEST_F(ProductViewTest, ScanningAnUnknownBarcodeOpensAnEmptyEditorWithIt)
{
  Announce(ADD_PRODUCT, records.Product("Brot", "4002", 1.25f, 5));
  // Besides a plain number: a tab with both kinds of quotes, bytes outside ASCII, a very long code
  // and a trailing blank. The editor must show each one unchanged.
  const std::string barcodes[] = {
    "4012",
    "40\t12 \"quoted\" 'x'",
    "\xD0\x9C\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE \xE7\x89\x9B\xE5\xA5\xB6",
    std::string(1000, '7'),
    "4002 ",  // not the listed barcode: the comparison is exact
  };
  for (const std::string& barcode : barcodes) {
    // Cut to 40 bytes, so that the long barcode does not flood a failure message.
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
    // Without this the next round would find two editors and fail the count above.
    CloseEditors();
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  }
  EXPECT_TRUE(sent->WithCode(SAVE_PRODUCT).empty());
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(ProductViewTest, EditProductCopiesATemporaryRecordAndAllowsSeveralEditors)
{
  Locked([&] {
    for (const char* name : {"eins", "zwei"}) {
      auto temporary = std::make_unique<product_f>();
      temporary->name = name;
      temporary->barcode = "77";
      temporary->supplies = 3;
      // The record dies at the end of this iteration, while the editor lives on; it must have
      // taken its own copy by the time the call returns.
      View()->EditProduct(temporary.get());
    }  // destroyed right after each call
  });
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  std::vector<std::string> names;
  for (EditProductWindow* editor : Editors())
    names.push_back(Shown(editor).name);
  // Editors come front to back, and the stacking order is not what is tested here.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"eins", "zwei"}));
}

TEST_F(ProductViewTest, InvokingARowReachesTheWindow)
{
  // Stock equals the counter, so row i holds the product with stock i.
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

  // The focus is given to the page, which must pass it on to the table; otherwise the keys below
  // would not reach the rows.
  Locked([&] { View()->MakeFocus(true); });
  // Moves from the double-clicked row 1 to row 2, which Enter then invokes. That makes two
  // invocations in total.
  HeadlessDisplay::PressKey(B_DOWN_ARROW);
  HeadlessDisplay::PressKey(B_ENTER);
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  EXPECT_EQ(invoked->WithCode(PRODUCT_INVOKED).size(), 2u);
  Locked([&] {
    EXPECT_TRUE(View()->productList->IsFocus());
    auto* selected = static_cast<ProductRow*>(View()->productList->CurrentSelection());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->product.Address()->supplies, 2);
  });
}

}  // namespace
