// The product overview: every product on sale in one table, ordered by stock.

#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "app/RecordMessage.h"
#include "kit/columnlistview/Row.h"
#include "kit/interface/View.h"
#include "kit/support/List.h"
#include "kit/support/String.h"

class BColumnListView;
class BIntegerColumn;
class BStringColumn;
class EditorGate;
class RecordGuard;
struct product_f;

// One row of the product table. The three fields (product_table::NAME_COLUMN, PRIZE_COLUMN,
// SUPPLIES_COLUMN) are copies of the product's values taken when the row was made or last
// updated, so drawing and sorting never read the shared record.
class ProductRow : public BRow {
public:
  explicit ProductRow(product_f* product = nullptr, uint64 serial = 0);

  product_f* product;  // not owned; the application object owns it
  uint64 serial;       // product's serial (see RecordGuard), vetted with it
};

// The product overview: every product on sale in one table ordered by stock, lowest first.
// Products that are not valid have no row and wait in invalidProducts until an UPDATE_PRODUCT
// puts them back on sale. The page changes no record; it opens the editor and asks the
// application object for every change by message.
//
// Runs in the main window's thread. Product records belong to the application thread: once a
// RecordGuard is set, every read of a product's fields happens under its lock (never across a
// synchronous send). Without a guard the records are read as they are.
class ProductView : public BView {
public:
  // frame: in the parent's coordinates (the main window passes its bounds).
  explicit ProductView(BRect frame);
  ~ProductView() override;

  // Insets the table by 1/80 of the page's width and height on each side.
  void FrameResized(float width, float height) override;
  // Hands the focus to the table.
  void MakeFocus(bool focused = true) override;

  // Makes the rows that waited while the page was hidden.
  void Show() override;

  // ADD_PRODUCT: a row for a valid product, otherwise into invalidProducts. serial is the one
  // the message gives beside the pointer (app/RecordMessage.h); a pair the guard does not hold
  // is ignored.
  //
  // While the page is hidden, announcements only wait in a list (a pointer and a serial each):
  // a store of 100,000 products then costs neither 100,000 rows nor their texts until the page
  // is shown or its table looked at (Table, InvalidProducts). They are taken in the order they
  // came, each vetted when it is taken, as if it were handled then.
  void AddProduct(product_f* product, uint64 serial);
  // The same for every product of a start-up announcement, in order.
  void AddProducts(std::vector<NamedRecord> products);
  // UPDATE_PRODUCT: rewrites, removes or restores the product's row.
  void UpdateProduct(product_f* product, uint64 serial);
  // A scan while the page is shown: edits the listed product, puts a withdrawn one back on sale
  // (synchronous SAVE_PRODUCT to be_app), or opens the editor for a new product.
  void BarcodeEntered(BString barcode);
  // Opens an editor on a copy of product; the caller may destroy a temporary record at once.
  // With an editor gate set, nothing opens while another editor is open.
  void EditProduct(product_f* product);
  // The same for a record of the application object's, named by pointer and serial: nothing
  // opens when the guard no longer holds it.
  void EditProduct(product_f* product, uint64 serial);
  // PRODUCT_INVOKED: the same for the product of the table's selected row, if there is one.
  void EditSelectedProduct();
  // The main window's gate that keeps to one editor at a time; set once, before the window runs.
  void SetEditorGate(std::shared_ptr<EditorGate> gate);

  // The guard of the application object's records; set once, before the window runs. It must
  // outlive the page.
  void SetRecordGuard(RecordGuard* guard);

  // For inspection: the products that currently have no row, in the order they arrived.
  const BList& InvalidProducts();

  // The table with a row for every announcement so far; the main window reads its selection.
  BColumnListView* Table();

  // The table, named "product list", a child view. Its rows may lag behind while the page is
  // hidden: read them through Table().
  BColumnListView* productList;

private:
  struct Waiting {
    enum class Kind : uint8 { kAdd, kUpdate };
    product_f* product;
    uint64 serial;
    Kind kind;
  };
  // Takes every announcement that waited.
  void MakeWaitingRows();
  void AddNow(product_f* product, uint64 serial);
  void UpdateNow(product_f* product, uint64 serial);

  void FillRow(ProductRow* row, const product_f* product);
  // With the lock held: whether product is followed (the guard holds it with serial, or no guard).
  bool Holds(const product_f* product, uint64 serial) const;
  int32 IndexOfInvalid(const product_f* product, uint64 serial) const;

  BStringColumn* nameColumn;     // owned by productList
  BStringColumn* prizeColumn;    // owned by productList
  BIntegerColumn* suppliesColumn;  // owned by productList
  // The newest row made for each product address, so that an update finds its row at once (a
  // save answers with one UPDATE_PRODUCT per line).
  std::unordered_map<const product_f*, ProductRow*> rowOf;
  std::vector<NamedRecord> announced;  // a whole announcement not taken yet, before `waiting`
  std::vector<Waiting> waiting;  // announcements not taken yet, in the order they came
  BList invalidProducts;         // of product_f*, not owned
  std::vector<uint64> invalidSerials;  // the serials of invalidProducts, in the same order
  RecordGuard* guard = nullptr;  // not owned
  std::shared_ptr<EditorGate> editorGate;
};
