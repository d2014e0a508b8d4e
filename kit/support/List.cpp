// BList's adding, removing and finding of items.

#include "kit/support/List.h"

#include <algorithm>

// Keeps pointers in order in a vector and checks int32 indexes against CountItems before using
// them. Items are compared by address, and removing one leaves what it points at alone.
bool BList::AddItem(void* item)
{
  fItems.push_back(item);
  return true;
}

bool BList::AddItem(void* item, int32 index)
{
  // An index equal to the count is allowed and appends.
  if (index < 0 || index > CountItems())
    return false;
  fItems.insert(fItems.begin() + index, item);
  return true;
}

bool BList::RemoveItem(void* item)
{
  // Only the first occurrence goes when the list holds the same pointer twice.
  int32 index = IndexOf(item);
  if (index < 0)
    return false;
  fItems.erase(fItems.begin() + index);
  return true;
}

void* BList::RemoveItem(int32 index)
{
  if (index < 0 || index >= CountItems())
    return nullptr;
  void* item = fItems[static_cast<size_t>(index)];
  fItems.erase(fItems.begin() + index);
  return item;
}

void* BList::ItemAt(int32 index) const
{
  if (index < 0 || index >= CountItems())
    return nullptr;
  return fItems[static_cast<size_t>(index)];
}

int32 BList::IndexOf(const void* item) const
{
  auto at = std::find(fItems.begin(), fItems.end(), item);
  return at == fItems.end() ? -1 : static_cast<int32>(at - fItems.begin());
}
