// Storing products from the editor's archives. Within the running till a product is known by
// its barcode: an archive whose barcode is held updates that product, any other is new.

#include "app/Constants.h"
#include "app/Stock.h"
#include "app/TradeApp.h"
#include "kit/kernel/OS.h"
#include "kit/support/Locker.h"

// The in-memory product changes only once the store has taken it, so a failure leaves the
// product list as it was and can simply be tried again.
int TradeApp::InsertProductToDatabase(product_f* p, BString* reason, std::optional<int32> openedSupplies)
{
  product_f* held = FindProduct(p->barcode);
  BMessage archive;
  // The change is a transaction of its own, committed by a COMMIT that has one to end (outside
  // a transaction the store's COMMIT after a change fails every time).
  auto failed = [&] {
    const BString why = stock->LastError();  // the failure's, not the ROLLBACK's
    if (stock->InTransaction())
      stock->Rollback();
    if (reason)
      *reason = why;
    return -1;
  };
  if (stock->CheckFile() != 0 || stock->Begin() != 0)
    return failed();
  if (held != nullptr) {
    if (p != held) {
      p->id = held->id;
      p->insertdate = held->insertdate;
    }
    if (stock->UpdateProduct(static_cast<unsigned int>(held->id), *p) != 0 || stock->Commit() != 0)
      return failed();
    // A till of a shop sends what the stock changed by, so sales elsewhere meanwhile stay.
    const int32 difference = p->supplies - openedSupplies.value_or(held->supplies);
    p->Archive(&archive);
    UpdateProduct(&archive);
    QueueProductForShop(*p, difference);
  } else {
    p->insertdate = static_cast<int64>(real_time_clock());
    const int id = stock->AddProduct(*p);
    if (id < 0 || stock->Commit() != 0)
      return failed();
    p->id = id;
    p->Archive(&archive);
    AddProduct(&archive);
    QueueProductForShop(*p, p->supplies);
  }
  return 0;
}

void TradeApp::AddProduct(const BMessage* archive)
{
  auto* product = new product_f;
  product->Instantiate(archive);
  BAutolock lock(guard.Lock());
  AdoptProduct(product);
  Announce(ADD_PRODUCT, RecordRef(product));
}

void TradeApp::UpdateProduct(const BMessage* archive)
{
  product_f incoming;
  incoming.Instantiate(archive);
  product_f* held = FindProduct(incoming.barcode);
  if (held == nullptr)
    return;
  BAutolock lock(guard.Lock());
  held->Instantiate(archive);
  Announce(UPDATE_PRODUCT, RecordRef(held));
}
