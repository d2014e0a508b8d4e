// ProductCatalogue: the shop's products the till holds, their look-up by id and barcode, and storing one.

#pragma once

#include <functional>
#include <optional>

#include "app/BarcodeIndex.h"
#include "app/ProductIdIndex.h"
#include "app/Records.h"
#include "app/Result.h"
#include "kit/support/String.h"

class Announcements;
class BMessage;
class RecordGuard;
class Stock;

// Every product of the store, read whole at start-up and owned here until the application object
// goes (also when its start-up fails after the products were read). Products are never taken
// out while the till runs: a withdrawn one stays, marked. The window thread reads them under the
// records lock; they change only in the application thread, with the lock held, and each change
// is announced to the window.
class ProductCatalogue {
public:
  // Queues a product being stored for the shop's server, inside the transaction that stores it,
  // with how much its stock changed; a failure fails the store.
  using ShopQueue = std::function<Result(const product_f& stored, int32 difference)>;

  ProductCatalogue(Stock& stock, RecordGuard& guard, Announcements& announcements);
  ~ProductCatalogue();  // deletes every product
  ProductCatalogue(const ProductCatalogue&) = delete;
  ProductCatalogue& operator=(const ProductCatalogue&) = delete;

  // Reads every stored product. Failed with SQLite's reason when the read failed part-way; what
  // was read is held all the same, and freed with the catalogue.
  Result Load();
  // Every product in one ADD_PRODUCT, in list (id) order; an empty store announces nothing.
  void AnnounceAll();

  // First product with this id / with exactly this barcode (withdrawn ones included), or null.
  product_f* Find(int32 id) const;
  product_f* Find(const BString& barcode) const;
  // The product with this id when it was stored at start-up, or null: only those can have lines
  // in the stored history (products added since cannot have older lines).
  product_f* StoredProduct(int32 id) const;

  // Stores the product from an archive of the editor or a scan (ProductMaintenance.cpp): a
  // product whose barcode is held is updated, any other is added. The product is queued in the
  // same transaction, with how much its stock changed (against openedSupplies, the stock the
  // editor showed, when given), so it is stored and queued or neither. Ok once stored; failed
  // with the reason when not, and then the catalogue is as before.
  Result Store(product_f* p, std::optional<int32> openedSupplies, const ShopQueue& queue);
  // A product already stored (from the shop's server) taken into the catalogue; call with the
  // records lock held.
  void Adopt(product_f* product);

  // For inspection: read in the application thread, or with the records lock held.
  const RecordList<product_f>& List() const { return fProducts; }

private:
  void Add(const BMessage* archive);
  void Update(const BMessage* archive);

  Stock& fStock;
  RecordGuard& fGuard;
  Announcements& fAnnouncements;
  RecordList<product_f> fProducts;
  ProductIdIndex fById;
  BarcodeIndex fByBarcode;
};
