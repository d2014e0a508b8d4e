// HeldRecords: records built by hand and held by a guard, as the application object keeps them.

#pragma once

#include <memory>
#include <vector>

#include "app/RecordGuard.h"
#include "app/Records.h"
#include "app/RecordList.h"
#include "kit/support/String.h"

// Whether a hand-made basket counts as stored already.
enum class BasketSaved { kNo, kYes };

// Records built by hand and held by a guard, as the application object keeps them: the screens
// get their pointers in messages and follow them under the guard's lock. Products are numbered
// 1, 2, ... in the order made. Every call takes the lock itself.
class HeldRecords {
public:
  HeldRecords() = default;
  HeldRecords(const HeldRecords&) = delete;
  HeldRecords& operator=(const HeldRecords&) = delete;

  product_f* Product(const char* name, const char* barcode, double prize, int32 supplies, bool valid = true);
  // A product that only has a name and a price, for the sales screen.
  product_f* Product(const char* name, double prize) { return Product(name, "", prize, 0); }
  basket_f* Basket(int64 id, BasketSaved saved);
  // A line of count number; a line in TRADE_STATE_REMOVE stores 0 and adds nothing to the sum.
  trade_info* Line(basket_f* basket, product_f* product, uint32 number, uint8 state = TRADE_STATE_NONE);
  // What a save does to a basket it leaves empty: the guard forgets it and it is deleted.
  void DropBasket(basket_f* basket);
  // The first product with this barcode, or null; call with the lock held.
  product_f* Find(const BString& barcode);

  RecordGuard guard;
  RecordList<basket_f> baskets;  // which own their lines
  std::vector<std::unique_ptr<product_f>> products;
  std::vector<std::unique_ptr<trade_f>> trades;
};
