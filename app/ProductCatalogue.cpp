// The products the till holds: loading, announcing, finding and owning them.

#include "app/ProductCatalogue.h"

#include "app/Announcements.h"
#include "app/MessageCodes.h"
#include "app/RecordGuard.h"
#include "app/RecordMessage.h"
#include "app/Stock.h"
#include "kit/support/Assert.h"
#include "kit/support/Locker.h"

ProductCatalogue::ProductCatalogue(Stock& stock, RecordGuard& guard, Announcements& announcements)
  : fStock(stock), fGuard(guard), fAnnouncements(announcements)
{
}

ProductCatalogue::~ProductCatalogue()
{
  BAutolock lock(fGuard.Lock());
  fProducts.DeleteAll();
}

Result ProductCatalogue::Load()
{
  RecordList<product_f> loaded;
  Result result = fStock.GetProducts(&loaded);
  fById.Reserve(static_cast<size_t>(loaded.CountItems()));
  fByBarcode.Reserve(static_cast<size_t>(loaded.CountItems()));
  {
    BAutolock lock(fGuard.Lock());
    fGuard.Reserve(loaded.CountItems(), 0, 0);
    for (int32 i = 0; i < loaded.CountItems(); ++i)
      Adopt(loaded.TakeAt(i));
  }
  if (!result)
    return result;
  // Marked in the id index, whose entries have room for it, instead of a list of their ids.
  fById.MarkAllStored();
  return {};
}

// One message instead of one per product: a message per product cost the application thread a
// fifth of a second and the window's queue a message each at 100,000 products.
void ProductCatalogue::AnnounceAll()
{
  if (fProducts.IsEmpty())
    return;
  BMessage& announcement = fAnnouncements.Announce(ADD_PRODUCT);
  for (product_f* product : fProducts)
    AddRef(announcement, RecordRef(product));
  fAnnouncements.Send();
}

product_f* ProductCatalogue::Find(int32 id) const
{
  return fById.Find(id);
}

product_f* ProductCatalogue::Find(const BString& barcode) const
{
  return fByBarcode.Find(barcode.Std());
}

product_f* ProductCatalogue::StoredProduct(int32 id) const
{
  return fById.FindStored(id);
}

void ProductCatalogue::Adopt(product_f* product)
{
  kit::Precondition(fGuard.Lock().IsLocked(), "a product is taken in with the records lock held");
  fProducts.AddItem(product);
  // The first product with a key keeps it, as a walk of the list from the front would find.
  fById.Add(product);
  fByBarcode.Add(product);
  fGuard.TrackProduct(product);
}
