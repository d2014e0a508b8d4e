// The barcode index's table: linear probing in a table kept at most three quarters full.

#include "app/BarcodeIndex.h"

#include <cstdint>
#include <functional>
#include <string>

#include "app/Records.h"

namespace {

size_t HashOf(std::string_view barcode)
{
  return std::hash<std::string_view>{}(barcode);
}

// The fewest slots that hold `count` entries at most three quarters full. Not rounded up to a
// power of two, which cost up to half the table again (at 100,000 products 262,144 slots where
// 133,334 do).
size_t SlotsFor(size_t count)
{
  return count + count / 3 + 1;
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
  for (size_t i = Place(hash);; i = Next(i)) {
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
  for (size_t i = Place(hash);; i = Next(i)) {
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
  for (const Slot& slot : old) {
    if (slot.product == nullptr)
      continue;
    size_t i = Place(slot.hash);
    while (fSlots[i].product != nullptr)
      i = Next(i);
    fSlots[i] = slot;
  }
}

// std::hash of a string is not spread in its low bits on every library; the high bits are
// folded in, and the 32 bits that result are scaled to the table's size (a multiply and a
// shift: the size need not be a power of two).
size_t BarcodeIndex::Place(size_t hash) const
{
  const uint64_t folded = static_cast<uint64_t>(hash) ^ (static_cast<uint64_t>(hash) >> 29) ^ (static_cast<uint64_t>(hash) >> 47);
  const uint64_t spread = (folded ^ (folded >> 32)) & 0xffffffffu;
  return static_cast<size_t>((spread * fSlots.size()) >> 32);
}

size_t BarcodeIndex::Next(size_t slot) const
{
  return slot + 1 == fSlots.size() ? 0 : slot + 1;
}
