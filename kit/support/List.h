// BList: an ordered list of untyped pointers that owns nothing.

#pragma once

#include <vector>

#include "kit/support/SupportDefs.h"

// An ordered list of untyped pointers. It owns nothing: whoever puts records in it deletes them.
class BList {
public:
  BList() = default;
  explicit BList(int32 initialCapacity) { fItems.reserve(initialCapacity > 0 ? initialCapacity : 0); }

  bool AddItem(void* item);
  bool AddItem(void* item, int32 index);
  bool RemoveItem(void* item);
  void* RemoveItem(int32 index);
  void MakeEmpty() { fItems.clear(); }

  // Null outside the range.
  void* ItemAt(int32 index) const;
  void* FirstItem() const { return ItemAt(0); }
  void* LastItem() const { return ItemAt(CountItems() - 1); }
  // -1 for an item the list does not hold.
  int32 IndexOf(const void* item) const;
  bool HasItem(const void* item) const { return IndexOf(item) >= 0; }
  int32 CountItems() const { return static_cast<int32>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }

  void** Items() { return fItems.data(); }

private:
  std::vector<void*> fItems;
};
