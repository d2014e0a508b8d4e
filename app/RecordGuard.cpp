// RecordGuard's serials for the baskets, lines and products it holds, and the checks of them.

#include "app/RecordGuard.h"

#include "app/Records.h"
#include "kit/support/Assert.h"

namespace {

// Maps the address of each held record to its serial, in one map per kind of record, with a single
// counter numbering all three. Tracking fills the maps, and resolving gives a pointer back only
// when address and serial both match. A deleted record must be forgotten too, or an old reference
// to it would still resolve.
template <typename Map, typename Record>
Record* Find(const Map& held, RecordRef<Record> ref)
{
  if (ref.IsNull())
    return nullptr;
  auto found = held.find(ref.Address());
  return found != held.end() && found->second == ref.Serial() ? ref.Address() : nullptr;
}

template <typename Map, typename Record>
bool HoldsAddress(const Map& held, const Record* record)
{
  return record != nullptr && held.count(record) != 0;
}

// A record held already keeps its serial; a new one gets the next and carries it itself, so
// that whoever names it in a message can give it.
template <typename Map, typename Record>
void Track(Map& held, Record* record, uint64& lastSerial)
{
  // Inserts only when the address is absent: after serial 7 a new record gets 8 and the counter
  // follows, while a held one leaves both map and counter unchanged.
  auto [entry, added] = held.try_emplace(record, lastSerial + 1);
  if (added)
    lastSerial = entry->second;
  // Written for a held record as well, which brings the field back in step with the map if it was
  // overwritten.
  record->serial = entry->second;
}

}  // namespace

basket_f* RecordGuard::Resolve(RecordRef<basket_f> basket) const
{
  return Find(fBaskets, basket);
}

trade_info* RecordGuard::Resolve(RecordRef<trade_info> line) const
{
  return Find(fLines, line);
}

product_f* RecordGuard::Resolve(RecordRef<product_f> product) const
{
  return Find(fProducts, product);
}

bool RecordGuard::HoldsBasket(const basket_f* basket) const
{
  return HoldsAddress(fBaskets, basket);
}

bool RecordGuard::HoldsLine(const trade_info* line) const
{
  return HoldsAddress(fLines, line);
}

bool RecordGuard::HoldsProduct(const product_f* product) const
{
  return HoldsAddress(fProducts, product);
}

void RecordGuard::TrackBasket(basket_f* basket)
{
  kit::Precondition(fLock.IsLocked(), "records are tracked with the records lock held");
  Track(fBaskets, basket, fLastSerial);
}

void RecordGuard::TrackLine(trade_info* line)
{
  kit::Precondition(fLock.IsLocked(), "records are tracked with the records lock held");
  Track(fLines, line, fLastSerial);
}

void RecordGuard::TrackProduct(product_f* product)
{
  kit::Precondition(fLock.IsLocked(), "records are tracked with the records lock held");
  Track(fProducts, product, fLastSerial);
}

void RecordGuard::ForgetBasket(const basket_f* basket)
{
  kit::Precondition(fLock.IsLocked(), "records are forgotten with the records lock held");
  // The counter does not go back, so a basket tracked later at this address gets a higher serial
  // and old references stay unresolved.
  fBaskets.erase(basket);
}

void RecordGuard::ForgetLine(const trade_info* line)
{
  kit::Precondition(fLock.IsLocked(), "records are forgotten with the records lock held");
  fLines.erase(line);
}

void RecordGuard::Reserve(size_t products, size_t lines, size_t baskets)
{
  // The map's reserve takes a total, not an increase, so what is already held is added.
  fProducts.reserve(fProducts.size() + products);
  fLines.reserve(fLines.size() + lines);
  fBaskets.reserve(fBaskets.size() + baskets);
}
