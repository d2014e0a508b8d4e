// The product overview's rows, its waiting invalid products, scans and opening the editor.

#include "ui/ProductView.h"

#include <algorithm>
#include <utility>

#include "app/BackOnSale.h"
#include "app/MessageCodes.h"
#include "app/RecordGuard.h"
#include "app/Records.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/columnlistview/Column.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/columnlistview/Field.h"
#include "kit/interface/Font.h"
#include "ui/EditProductWindow.h"
#include "ui/RecordsLock.h"
#include "ui/Theme.h"

using product_table::NAME_COLUMN;
using product_table::PRIZE_COLUMN;
using product_table::SUPPLIES_COLUMN;

namespace {

// Both callers of the editor use this frame; the editor centres itself on the screen anyway.
const BRect kEditorFrame(150, 200, 700, 700);
constexpr const char* kEditorTitle = "edit product";

// The kit's truncation value that the product table has always used; it names no mode.
constexpr uint32 kTruncation = 255;


}  // namespace

ProductRow::ProductRow(RecordRef<product_f> product) : BRow(), product(product) {}

ProductView::ProductView(BRect frame, RecordGuard& recordGuard)
  : BView(frame, "productview", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS), guard(recordGuard)
{
  SetViewColor(kBorderColor);

  BRect listFrame = frame;
  listFrame.InsetBy(20, 30);
  productList = new BColumnListView(listFrame, "product list", B_FOLLOW_ALL_SIDES, 0, B_NO_BORDER, true);

  nameColumn = new BStringColumn("Produkt", 650, 15, 800, kTruncation, B_ALIGN_LEFT);
  prizeColumn = new BStringColumn("Preis", 140, 15, 500, kTruncation, B_ALIGN_LEFT);
  suppliesColumn = new BIntegerColumn("Vorrat", 140, 15, 500, B_ALIGN_LEFT);
  // Names, prices and stock counts too wide for their cells are shown whole, smaller.
  for (BTitledColumn* column : std::initializer_list<BTitledColumn*>{nameColumn, prizeColumn, suppliesColumn})
    column->SetTextFit(TextFit::kShrink);
  productList->AddColumn(nameColumn, NAME_COLUMN);
  productList->AddColumn(prizeColumn, PRIZE_COLUMN);
  productList->AddColumn(suppliesColumn, SUPPLIES_COLUMN);

  // Lowest stock first: what has to be reordered stands at the top.
  productList->SetSortingEnabled(true);
  productList->SetSortColumn(suppliesColumn, false, true);

  BFont font(be_plain_font);
  font.SetSize(FONT_SIZE);
  productList->SetFont(&font, B_FONT_ALL);
  productList->SetColor(B_COLOR_BACKGROUND, kSavedColor);
  productList->ShowScrollBar(false);
  productList->SetInvocationMessage(new BMessage(PRODUCT_INVOKED));
  productList->SetSelectionMode(B_SINGLE_SELECTION_LIST);
  productList->SetSelectionColor(kBorderColor);

  AddChild(productList);
}

ProductView::~ProductView() = default;

void ProductView::FrameResized(float /*width*/, float /*height*/)
{
  // For a page of 1600 by 800 at the origin, the insets are 20 and 10, so the table becomes 1560
  // by 780 and moves to (20, 10).
  BRect frame = Frame();
  frame.InsetBy(frame.Width() / 80, frame.Height() / 80);
  productList->ResizeTo(frame.Width(), frame.Height());
  productList->MoveTo(frame.LeftTop());
}

void ProductView::MakeFocus(bool focused)
{
  productList->MakeFocus(focused);
}

void ProductView::FillRow(ProductRow* row, const product_f* product)
{
  // Copies, so that drawing and sorting never touch the shared record.
  if (auto* name = static_cast<BStringField*>(row->GetField(NAME_COLUMN)))
    name->SetString(product->name.String());
  else
    row->SetField(new BStringField(product->name.String()), NAME_COLUMN);

  const BString prize = product->prize.Text();
  if (auto* prizeField = static_cast<BStringField*>(row->GetField(PRIZE_COLUMN)))
    prizeField->SetString(prize.String());
  else
    row->SetField(new BStringField(prize.String()), PRIZE_COLUMN);

  if (auto* supplies = static_cast<BIntegerField*>(row->GetField(SUPPLIES_COLUMN)))
    supplies->SetValue(product->supplies);
  else
    row->SetField(new BIntegerField(product->supplies), SUPPLIES_COLUMN);
}

void ProductView::Show()
{
  BView::Show();
  if (!IsHidden())
    MakeWaitingRows();
}

const std::vector<RecordRef<product_f>>& ProductView::InvalidProducts()
{
  MakeWaitingRows();
  return invalidProducts;
}

BColumnListView* ProductView::Table()
{
  MakeWaitingRows();
  return productList;
}

void ProductView::MakeWaitingRows()
{
  if (waiting.empty() && announced.empty())
    return;
  std::vector<RecordRef<product_f>> first;
  first.swap(announced);
  std::vector<Waiting> taken;
  taken.swap(waiting);
  for (const RecordRef<product_f>& product : first)
    AddNow(product);
  for (const Waiting& entry : taken) {
    if (entry.kind == Waiting::Kind::kAdd)
      AddNow(entry.product);
    else
      UpdateNow(entry.product);
  }
}

void ProductView::AddProduct(RecordRef<product_f> product)
{
  if (product.IsNull())
    return;
  if (IsHidden()) {
    waiting.push_back({product, Waiting::Kind::kAdd});
    return;
  }
  MakeWaitingRows();
  AddNow(product);
}

void ProductView::AddProducts(std::vector<RecordRef<product_f>> products)
{
  if (!IsHidden()) {
    for (const RecordRef<product_f>& product : products)
      AddProduct(product);
    return;
  }
  // The start-up announcement, while nothing waits yet: the list is kept as it came, ahead of
  // whatever is announced after it (a copy cost another 24 bytes a product).
  if (waiting.empty() && announced.empty()) {
    announced = std::move(products);
    return;
  }
  waiting.reserve(waiting.size() + products.size());
  for (const RecordRef<product_f>& product : products)
    if (!product.IsNull())
      waiting.push_back({product, Waiting::Kind::kAdd});
}

void ProductView::UpdateProduct(RecordRef<product_f> product)
{
  if (product.IsNull())
    return;
  if (IsHidden()) {
    waiting.push_back({product, Waiting::Kind::kUpdate});
    return;
  }
  MakeWaitingRows();
  UpdateNow(product);
}

// What is kept (a row, an entry of invalidProducts) is the reference the message gave, once the
// guard has resolved it: a later record at the same address has another serial.
void ProductView::AddNow(RecordRef<product_f> ref)
{
  RecordsLock lock(guard);
  product_f* product = guard.Resolve(ref);
  if (product == nullptr)
    return;
  if (product->valid) {
    auto* row = new ProductRow(ref);
    FillRow(row, product);
    productList->AddRow(row);
    rowOf[product] = row;
  } else {
    invalidProducts.push_back(ref);
  }
}

void ProductView::UpdateNow(RecordRef<product_f> ref)
{
  RecordsLock lock(guard);
  product_f* product = guard.Resolve(ref);
  if (product == nullptr)
    return;

  // A row or entry with this address but another serial was kept for a record gone since.
  ProductRow* row = nullptr;
  if (auto found = rowOf.find(product); found != rowOf.end() && found->second->product == ref)
    row = found->second;

  if (row) {
    if (product->valid) {
      FillRow(row, product);
      productList->UpdateRow(row);
    } else {
      productList->RemoveRow(row);
      rowOf.erase(product);
      delete row;
      invalidProducts.push_back(ref);
    }
    return;
  }

  const auto invalid = std::find(invalidProducts.begin(), invalidProducts.end(), ref);
  if (invalid != invalidProducts.end() && product->valid) {
    invalidProducts.erase(invalid);
    AddNow(ref);
  }
}

void ProductView::BarcodeEntered(BString barcode)
{
  MakeWaitingRows();
  ProductRow* listed = nullptr;
  product_f withdrawn;
  RecordRef<product_f> withdrawnRecord;
  {
    RecordsLock lock(guard);
    const int32 count = productList->CountRows();
    for (int32 index = 0; index < count && !listed; index++) {
      auto* row = static_cast<ProductRow*>(productList->RowAt(index));
      const product_f* product = row ? guard.Resolve(row->product) : nullptr;
      if (product && product->barcode == barcode)
        listed = row;
    }
    for (size_t index = 0; index < invalidProducts.size() && !listed; index++) {
      const product_f* product = guard.Resolve(invalidProducts[index]);
      if (product && product->barcode == barcode) {
        withdrawn = *product;
        withdrawnRecord = invalidProducts[index];
        break;
      }
    }
  }

  if (listed) {
    productList->SetFocusRow(listed, true);
    productList->ScrollTo(listed);
    EditProduct(listed->product);
    return;
  }

  if (!withdrawnRecord.IsNull()) {
    // The record itself is the application object's; it turns valid when the store is done.
    BMessage request = BackOnSaleRequest(withdrawn);
    BMessage reply;
    // Sent without the records lock: the application thread takes it while storing.
    if (BMessenger(be_app).SendMessage(&request, &reply) == B_OK) {
      EditProduct(withdrawnRecord);
      return;
    }
  }

  product_f fresh;
  fresh.barcode = barcode;
  fresh.prize = Money();
  fresh.supplies = 0;
  EditProduct(&fresh);
}

// Makes no Holds check, since the guard cannot know a temporary record; the caller must make sure
// that the pointer is live.
void ProductView::EditProduct(product_f* product)
{
  if (!product)
    return;
  product_f copy;
  {
    RecordsLock lock(guard);
    copy = *product;
  }
  EditProductWindow::OpenOnce(editorGate, kEditorFrame, kEditorTitle, &copy, false, 0);
}

void ProductView::EditProduct(RecordRef<product_f> ref)
{
  product_f copy;
  {
    RecordsLock lock(guard);
    const product_f* product = guard.Resolve(ref);
    if (product == nullptr)
      return;
    copy = *product;
  }
  EditProductWindow::OpenOnce(editorGate, kEditorFrame, kEditorTitle, &copy, false, 0);
}

void ProductView::EditSelectedProduct()
{
  if (auto* row = static_cast<ProductRow*>(Table()->CurrentSelection(nullptr)))
    EditProduct(row->product);
}

void ProductView::SetEditorGate(std::shared_ptr<EditorGate> gate)
{
  editorGate = std::move(gate);
}
