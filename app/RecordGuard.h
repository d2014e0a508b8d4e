// RecordGuard: the lock and the serials that prove a record named in a message still exists.

#pragma once

#include <cstddef>
#include <unordered_map>

#include "app/RecordRef.h"
#include "kit/support/Locker.h"
#include "kit/support/SupportDefs.h"

struct basket_f;
struct product_f;
struct trade_info;

// Guards the records that the application thread owns and the window thread reads.
//
// The application thread holds Lock() while it changes records or the basket list; the window
// thread holds it while it reads them. A reference that arrived in a message, or that a view kept
// from an earlier one, may be followed only once Resolve() has given its record under the lock: a
// basket save deletes removed lines and emptied baskets, so a kept pointer can dangle.
//
// An address alone does not name a record: once a record is deleted, a new one can be allocated
// at the same address, and a kept pointer would then pass for it. So every record the guard holds
// gets a serial when it is first tracked (the record's `serial` field), and a serial is never
// given twice by one guard. A pointer travels and is kept together with its serial, as a
// RecordRef, and it is followed only when the guard holds a record at that address with that
// serial.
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

  // The record a reference names, while the guard holds a record at its address that was given
  // its serial; null otherwise (a null reference, a record deleted since, or another record at
  // its address). Only the guard's own map is read, never the record, so a dangling reference is
  // never followed. Call with the lock held (the application thread, the only one that changes
  // the maps, may ask without it).
  basket_f* Resolve(RecordRef<basket_f> basket) const;
  trade_info* Resolve(RecordRef<trade_info> line) const;
  product_f* Resolve(RecordRef<product_f> product) const;

  // Whether the guard holds some record at this address, whichever it is: for tests that look
  // at what a save deleted. What travels or is kept is resolved with its serial.
  bool HoldsBasket(const basket_f* basket) const;
  bool HoldsLine(const trade_info* line) const;
  bool HoldsProduct(const product_f* product) const;

  // Start holding a record and give it the next serial (written to its `serial` field too); a
  // record held already keeps its own.
  void TrackBasket(basket_f* basket);
  void ForgetBasket(const basket_f* basket);
  void TrackLine(trade_info* line);
  void ForgetLine(const trade_info* line);
  void TrackProduct(product_f* product);

  // Whether the database holds baskets before the first one in the basket list (the sales screen
  // then asks the application object for them). Read and set with the lock held.
  bool OlderBasketsStored() const { return fOlderBasketsStored; }
  void SetOlderBasketsStored(bool stored) { fOlderBasketsStored = stored; }

  // Makes room before a large start-up load so the maps do not rehash step by step.
  void Reserve(size_t products, size_t lines, size_t baskets);

  size_t CountBaskets() const { return fBaskets.size(); }
  size_t CountLines() const { return fLines.size(); }
  size_t CountProducts() const { return fProducts.size(); }

private:
  BLocker fLock;
  // Each held record's address with the serial it was given: a check reads no record.
  std::unordered_map<const basket_f*, uint64> fBaskets;
  std::unordered_map<const trade_info*, uint64> fLines;
  std::unordered_map<const product_f*, uint64> fProducts;
  uint64 fLastSerial = 0;  // 0 is no record's serial
  bool fOlderBasketsStored = false;
};
