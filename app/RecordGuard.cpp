// RecordGuard's serials for the baskets, lines and products it holds, and the checks of them.

#include "app/RecordGuard.h"

#include "app/Records.h"
#include "kit/support/Assert.h"

namespace {

template <typename Map, typename Record>
bool Holds(const Map& held, const Record* record, uint64 serial)
{
  if (record == nullptr)
    return false;
  auto found = held.find(record);
  return found != held.end() && (serial == RecordGuard::kAddressOnly || found->second == serial);
}

// A record held already keeps its serial; a new one gets the next and carries it itself, so
// that whoever names it in a message can give it.
template <typename Map, typename Record>
void Track(Map& held, Record* record, uint64& lastSerial)
{
  auto [entry, added] = held.try_emplace(record, lastSerial + 1);
  if (added)
    lastSerial = entry->second;
  record->serial = entry->second;
}

}  // namespace

bool RecordGuard::HoldsBasket(const basket_f* basket, uint64 serial) const
{
  return Holds(fBaskets, basket, serial);
}

bool RecordGuard::HoldsLine(const trade_info* line, uint64 serial) const
{
  return Holds(fLines, line, serial);
}

bool RecordGuard::HoldsProduct(const product_f* product, uint64 serial) const
{
  return Holds(fProducts, product, serial);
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
  fBaskets.erase(basket);
}

void RecordGuard::ForgetLine(const trade_info* line)
{
  kit::Precondition(fLock.IsLocked(), "records are forgotten with the records lock held");
  fLines.erase(line);
}

void RecordGuard::Reserve(size_t products, size_t lines, size_t baskets)
{
  fProducts.reserve(fProducts.size() + products);
  fLines.reserve(fLines.size() + lines);
  fBaskets.reserve(fBaskets.size() + baskets);
}
