#pragma once

#include <cstddef>
#include <unordered_set>

#include "kit/support/Locker.h"

struct basket_f;
struct product_f;
struct trade_info;

// Guards the records that the application thread owns and the window thread reads.
//
// The application thread holds Lock() while it changes records or the basket list; the window
// thread holds it while it reads them. A pointer that arrived in a message, or that a view kept
// from an earlier one, may be followed only after Holds...() has said yes under the lock: a basket
// save deletes removed lines and emptied baskets, so a kept pointer can dangle.
//
// Rules for the window side:
//   - never wait for the application thread (a synchronous send) while holding the lock, since
//     the application thread takes it in every handler that changes records;
//   - the application thread never sends a message while holding the lock, so a window thread
//     blocked on the lock never blocks the sender.
//
// The Track/Forget calls belong to the application object; they must be made with the lock held.
class RecordGuard {
public:
  RecordGuard() : fLock("records") {}
  RecordGuard(const RecordGuard&) = delete;
  RecordGuard& operator=(const RecordGuard&) = delete;

  BLocker& Lock() { return fLock; }

  // Queries; call them with the lock held (the application thread, the only one that changes
  // the sets, may ask without it).
  bool HoldsBasket(const basket_f* basket) const { return basket && fBaskets.count(basket) != 0; }
  bool HoldsLine(const trade_info* line) const { return line && fLines.count(line) != 0; }
  bool HoldsProduct(const product_f* product) const { return product && fProducts.count(product) != 0; }

  void TrackBasket(const basket_f* basket) { fBaskets.insert(basket); }
  void ForgetBasket(const basket_f* basket) { fBaskets.erase(basket); }
  void TrackLine(const trade_info* line) { fLines.insert(line); }
  void ForgetLine(const trade_info* line) { fLines.erase(line); }
  void TrackProduct(const product_f* product) { fProducts.insert(product); }

  // Whether the database holds baskets before the first one in the basket list (the sales screen
  // then asks the application object for them). Read and set with the lock held.
  bool OlderBasketsStored() const { return fOlderBasketsStored; }
  void SetOlderBasketsStored(bool stored) { fOlderBasketsStored = stored; }

  // Makes room before a large start-up load so the sets do not rehash step by step.
  void Reserve(size_t products, size_t lines, size_t baskets);

  size_t CountBaskets() const { return fBaskets.size(); }
  size_t CountLines() const { return fLines.size(); }
  size_t CountProducts() const { return fProducts.size(); }

private:
  BLocker fLock;
  std::unordered_set<const basket_f*> fBaskets;
  std::unordered_set<const trade_info*> fLines;
  std::unordered_set<const product_f*> fProducts;
  bool fOlderBasketsStored = false;
};
