// The product overview: every product on sale in one table, ordered by stock.

#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "app/RecordRef.h"
#include "kit/columnlistview/Row.h"
#include "kit/interface/View.h"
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
  explicit ProductRow(RecordRef<product_f> product = {});

  RecordRef<product_f> product;  // the application object's; resolved by the guard
};

// The product overview: every product on sale in one table ordered by stock, lowest first.
// Products that are not valid have no row and wait in invalidProducts until an UPDATE_PRODUCT
// puts them back on sale. The page changes no record; it opens the editor and asks the
// application object for every change by message.
//
// Runs in the main window's thread. Product records belong to the application thread: every read
// of a product's fields happens under the guard's lock (never across a synchronous send), once
// the guard has resolved its reference.
class ProductView : public BView {
public:
  // frame: in the parent's coordinates (the main window passes its bounds). guard is the one of
  // the application object's records; it must outlive the page.
  ProductView(BRect frame, RecordGuard& guard);
  ~ProductView() override;

  // Insets the table by 1/80 of the page's width and height on each side.
  void FrameResized(float width, float height) override;
  // Hands the focus to the table.
  void MakeFocus(bool focused = true) override;

  // Makes the rows that waited while the page was hidden.
  void Show() override;

  // ADD_PRODUCT: a row for a valid product, otherwise into invalidProducts. A reference the
  // guard does not resolve is ignored.
  //
  // While the page is hidden, announcements only wait in a list (a reference each):
  // a store of 100,000 products then costs neither 100,000 rows nor their texts until the page
  // is shown or its table looked at (Table, InvalidProducts). They are taken in the order they
  // came, each vetted when it is taken, as if it were handled then.
  void AddProduct(RecordRef<product_f> product);
  // The same for every product of a start-up announcement, in order.
  void AddProducts(std::vector<RecordRef<product_f>> products);
  // UPDATE_PRODUCT: rewrites, removes or restores the product's row.
  void UpdateProduct(RecordRef<product_f> product);
  // A scan while the page is shown: edits the listed product, puts a withdrawn one back on sale
  // (synchronous SAVE_PRODUCT to be_app), or opens the editor for a new product.
  void BarcodeEntered(BString barcode);
  // Opens an editor on a copy of product; the caller may destroy a temporary record at once.
  // With an editor gate set, nothing opens while another editor is open.
  void EditProduct(product_f* product);
  // The same for a record of the application object's: nothing opens when the guard no longer
  // holds it.
  void EditProduct(RecordRef<product_f> product);
  // PRODUCT_INVOKED: the same for the product of the table's selected row, if there is one.
  void EditSelectedProduct();
  // The main window's gate that keeps to one editor at a time; set once, before the window runs.
  void SetEditorGate(std::shared_ptr<EditorGate> gate);

  // For inspection: the products that currently have no row, in the order they arrived.
  const std::vector<RecordRef<product_f>>& InvalidProducts();

  // The table with a row for every announcement so far; the main window reads its selection.
  BColumnListView* Table();

  // The table, named "product list", a child view. Its rows may lag behind while the page is
  // hidden: read them through Table().
  BColumnListView* productList;

private:
  struct Waiting {
    enum class Kind : uint8 { kAdd, kUpdate };
    RecordRef<product_f> product;
    Kind kind;
  };
  // Takes every announcement that waited.
  void MakeWaitingRows();
  void AddNow(RecordRef<product_f> product);
  void UpdateNow(RecordRef<product_f> product);

  void FillRow(ProductRow* row, const product_f* product);

  BStringColumn* nameColumn;     // owned by productList
  BStringColumn* prizeColumn;    // owned by productList
  BIntegerColumn* suppliesColumn;  // owned by productList
  // The newest row made for each product address, so that an update finds its row at once (a
  // save answers with one UPDATE_PRODUCT per line).
  std::unordered_map<const product_f*, ProductRow*> rowOf;
  std::vector<RecordRef<product_f>> announced;  // a whole announcement not taken yet, before `waiting`
  std::vector<Waiting> waiting;  // announcements not taken yet, in the order they came
  std::vector<RecordRef<product_f>> invalidProducts;
  RecordGuard& guard;
  std::shared_ptr<EditorGate> editorGate;
};
