// The barcode index's table: linear probing in a table kept at most three quarters full.

#include "app/BarcodeIndex.h"

#include <bit>
#include <functional>
#include <string>

#include "app/Records.h"

namespace {

size_t HashOf(std::string_view barcode)
{
  return std::hash<std::string_view>{}(barcode);
}

// The smallest power of two that holds `count` entries at most three quarters full.
size_t SlotsFor(size_t count)
{
  return std::bit_ceil(count + count / 3 + 1);
}

}  // namespace

void BarcodeIndex::Reserve(size_t count)
{
  const size_t wanted = SlotsFor(count);
  if (wanted > fSlots.size())
    Rehash(wanted);
}

void BarcodeIndex::Add(product_f* product)
{
  if ((fCount + 1) * 4 > fSlots.size() * 3)
    Rehash(fSlots.empty() ? 16 : fSlots.size() * 2);
  const std::string_view barcode = product->barcode.Std();
  const size_t hash = HashOf(barcode);
  const size_t mask = fSlots.size() - 1;
  for (size_t i = Place(hash);; i = (i + 1) & mask) {
    Slot& slot = fSlots[i];
    if (slot.product == nullptr) {
      slot = Slot{hash, product};
      ++fCount;
      return;
    }
    if (slot.hash == hash && slot.product->barcode.Std() == barcode)
      return;
  }
}

product_f* BarcodeIndex::Find(std::string_view barcode) const
{
  if (fSlots.empty())
    return nullptr;
  const size_t hash = HashOf(barcode);
  const size_t mask = fSlots.size() - 1;
  for (size_t i = Place(hash);; i = (i + 1) & mask) {
    const Slot& slot = fSlots[i];
    if (slot.product == nullptr)
      return nullptr;
    if (slot.hash == hash && slot.product->barcode.Std() == barcode)
      return slot.product;
  }
}

void BarcodeIndex::Rehash(size_t slotCount)
{
  std::vector<Slot> old(slotCount);
  old.swap(fSlots);
  const size_t mask = fSlots.size() - 1;
  for (const Slot& slot : old) {
    if (slot.product == nullptr)
      continue;
    size_t i = Place(slot.hash);
    while (fSlots[i].product != nullptr)
      i = (i + 1) & mask;
    fSlots[i] = slot;
  }
}

// std::hash of a string is not spread in its low bits on every library; the high bits are
// folded in before masking.
size_t BarcodeIndex::Place(size_t hash) const
{
  return (hash ^ (hash >> 29) ^ (hash >> 47)) & (fSlots.size() - 1);
}
