// The id index's sorted array: appending in the usual case, a binary search otherwise.

#include "app/ProductIdIndex.h"

#include <algorithm>

#include "app/Records.h"

namespace {

// Keeps the entries in ascending id order, so that each look-up is a binary search that reads the
// array and not the products. The search gives the first id not below the one asked for, so
// callers still compare the id found.
struct ById {
  template <typename Entry>
  bool operator()(const Entry& entry, int32 id) const
  {
    return entry.id < id;
  }
};

}  // namespace

void ProductIdIndex::Reserve(size_t count)
{
  fEntries.reserve(fEntries.size() + count);
}

void ProductIdIndex::Add(product_f* product)
{
  const int32 id = product->id;
  if (fEntries.empty() || fEntries.back().id < id) {
    fEntries.push_back({id, false, product});
    return;
  }
  // The last id is not below this one, so the search cannot end past the array. With 3, 7 and 9
  // held, 5 goes in before 7.
  auto at = std::lower_bound(fEntries.begin(), fEntries.end(), id, ById{});
  if (at->id != id)
    fEntries.insert(at, {id, false, product});
}

product_f* ProductIdIndex::Find(int32 id) const
{
  auto at = std::lower_bound(fEntries.begin(), fEntries.end(), id, ById{});
  return at != fEntries.end() && at->id == id ? at->product : nullptr;
}

void ProductIdIndex::MarkAllStored()
{
  for (Entry& entry : fEntries)
    entry.stored = true;
}

product_f* ProductIdIndex::FindStored(int32 id) const
{
  auto at = std::lower_bound(fEntries.begin(), fEntries.end(), id, ById{});
  return at != fEntries.end() && at->id == id && at->stored ? at->product : nullptr;
}
