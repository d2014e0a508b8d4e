// Storing products from the editor's archives. Within the running till a product is known by
// its barcode: an archive whose barcode is held updates that product, any other is new.

#include "app/Announcements.h"
#include "app/MessageCodes.h"
#include "app/ProductCatalogue.h"
#include "app/RecordGuard.h"
#include "app/Stock.h"
#include "kit/app/Message.h"
#include "kit/kernel/OS.h"
#include "kit/support/Locker.h"

// The in-memory product changes only once the store has taken it, so a failure leaves the
// product list as it was and can simply be tried again.
Result ProductCatalogue::Store(product_f* p, std::optional<int32> openedSupplies, const ShopQueue& queue)
{
  product_f* held = Find(p->barcode);
  BMessage archive;
  // The change is a transaction of its own, committed by a COMMIT that has one to end (outside
  // a transaction the store's COMMIT after a change fails every time). The shop's queue is
  // written in it too: a change stored but never queued would never reach the other tills.
  auto failed = [&](Result why) {
    // The failure's reason, not the ROLLBACK's.
    if (fStock.InTransaction())
      fStock.Rollback();
    return why;
  };
  if (Result same = fStock.CheckFile(); !same)
    return failed(same);
  if (Result begun = fStock.Begin(); !begun)
    return failed(begun);
  if (held != nullptr) {
    if (p != held) {
      p->id = held->id;
      p->insertdate = held->insertdate;
    }
    // A till of a shop sends what the stock changed by, so sales elsewhere meanwhile stay.
    const int32 difference = p->supplies - openedSupplies.value_or(held->supplies);
    if (Result updated = fStock.UpdateProduct(static_cast<unsigned int>(held->id), *p); !updated)
      return failed(updated);
    if (Result queued = queue(*p, difference); !queued)
      return failed(queued);
    if (Result committed = fStock.Commit(); !committed)
      return failed(committed);
    p->Archive(&archive);
    Update(&archive);
  } else {
    p->insertdate = static_cast<int64>(real_time_clock());
    const ResultOf<int> id = fStock.AddProduct(*p);
    if (!id)
      return failed(id);
    if (Result queued = queue(*p, p->supplies); !queued)
      return failed(queued);
    if (Result committed = fStock.Commit(); !committed)
      return failed(committed);
    p->id = id.Value();
    p->Archive(&archive);
    Add(&archive);
  }
  return Result();
}

void ProductCatalogue::Add(const BMessage* archive)
{
  auto* product = new product_f;
  product->Instantiate(archive);
  BAutolock lock(fGuard.Lock());
  Adopt(product);
  fAnnouncements.Announce(ADD_PRODUCT, RecordRef(product));
}

void ProductCatalogue::Update(const BMessage* archive)
{
  product_f incoming;
  incoming.Instantiate(archive);
  product_f* held = Find(incoming.barcode);
  if (held == nullptr)
    return;
  BAutolock lock(fGuard.Lock());
  held->Instantiate(archive);
  fAnnouncements.Announce(UPDATE_PRODUCT, RecordRef(held));
}
