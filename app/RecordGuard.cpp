#include "app/RecordGuard.h"

void RecordGuard::Reserve(size_t products, size_t lines, size_t baskets)
{
  fProducts.reserve(fProducts.size() + products);
  fLines.reserve(fLines.size() + lines);
  fBaskets.reserve(fBaskets.size() + baskets);
}
