#include "app/RecordGuard.h"

#include "app/Records.h"

bool RecordGuard::HoldsBasket(const basket_f* basket, uint64 serial) const
{
  return HoldsBasket(basket) && (serial == kAddressOnly || basket->serial == serial);
}

bool RecordGuard::HoldsLine(const trade_info* line, uint64 serial) const
{
  return HoldsLine(line) && (serial == kAddressOnly || line->serial == serial);
}

bool RecordGuard::HoldsProduct(const product_f* product, uint64 serial) const
{
  return HoldsProduct(product) && (serial == kAddressOnly || product->serial == serial);
}

void RecordGuard::TrackBasket(basket_f* basket)
{
  if (fBaskets.insert(basket).second)
    basket->serial = ++fLastSerial;
}

void RecordGuard::TrackLine(trade_info* line)
{
  if (fLines.insert(line).second)
    line->serial = ++fLastSerial;
}

void RecordGuard::TrackProduct(product_f* product)
{
  if (fProducts.insert(product).second)
    product->serial = ++fLastSerial;
}

void RecordGuard::Reserve(size_t products, size_t lines, size_t baskets)
{
  fProducts.reserve(fProducts.size() + products);
  fLines.reserve(fLines.size() + lines);
  fBaskets.reserve(fBaskets.size() + baskets);
}
