// RecordList: a typed list over the kit's BList that owns the records in it.

#pragma once

#include <utility>

#include "kit/support/List.h"
#include "kit/support/SupportDefs.h"

// An ordered list of records of one kind that owns them: what is added is deleted with the list,
// by DeleteItem or DeleteAll, unless it is taken out with RemoveItem, TakeAt, ReleaseAll or TakeAll
// first. The kit's BList holds the pointers; the casts from its void* are here and nowhere else.
template <typename Record>
class RecordList {
public:
  RecordList() = default;
  explicit RecordList(int32 initialCapacity) : fItems(initialCapacity) {}
  ~RecordList() { DeleteAll(); }
  RecordList(const RecordList&) = delete;
  RecordList& operator=(const RecordList&) = delete;
  RecordList(RecordList&& other) noexcept : fItems(std::move(other.fItems)) { other.fItems.MakeEmpty(); }
  // Deletes what this list held, then holds what other held.
  RecordList& operator=(RecordList&& other) noexcept
  {
    if (this != &other) {
      DeleteAll();
      fItems = std::move(other.fItems);
      other.fItems.MakeEmpty();
    }
    return *this;
  }

  // Takes record over, at the end.
  void AddItem(Record* record) { fItems.AddItem(record); }
  // Takes over every record of other, in order, at the end; other is left empty.
  void TakeAll(RecordList& other)
  {
    for (int32 i = 0; i < other.CountItems(); ++i)
      fItems.AddItem(other.ItemAt(i));
    other.fItems.MakeEmpty();
  }
  // Takes the record at index out of the list and gives it back to the caller, who deletes it
  // (null outside the range).
  Record* RemoveItem(int32 index) { return static_cast<Record*>(fItems.RemoveItem(index)); }
  void DeleteItem(int32 index) { delete RemoveItem(index); }
  // Takes the record at index out and gives it to the caller, leaving its place empty (null), so
  // that the others keep their indexes while a walk takes some and leaves the rest to the list.
  Record* TakeAt(int32 index)
  {
    Record* record = ItemAt(index);
    if (record != nullptr)
      fItems.Items()[index] = nullptr;
    return record;
  }
  // Lets go of every record without deleting any: whoever put them in deletes them.
  void ReleaseAll() { fItems.MakeEmpty(); }
  void DeleteAll()
  {
    for (int32 i = 0; i < CountItems(); ++i)
      delete ItemAt(i);
    fItems.MakeEmpty();
  }

  // Null outside the range.
  Record* ItemAt(int32 index) const { return static_cast<Record*>(fItems.ItemAt(index)); }
  Record* FirstItem() const { return ItemAt(0); }
  Record* LastItem() const { return ItemAt(CountItems() - 1); }
  // -1 for a record the list does not hold.
  int32 IndexOf(const Record* record) const { return fItems.IndexOf(record); }
  // The same, looking from the end: a record to remove is almost always a recent one.
  int32 LastIndexOf(const Record* record) const
  {
    for (int32 i = CountItems() - 1; i >= 0; --i)
      if (ItemAt(i) == record)
        return i;
    return -1;
  }
  int32 CountItems() const { return fItems.CountItems(); }
  bool IsEmpty() const { return fItems.IsEmpty(); }

  // Walks the records in order: for (product_f* product : list).
  class Iterator {
  public:
    Iterator(const RecordList& list, int32 index) : fList(list), fIndex(index) {}
    Record* operator*() const { return fList.ItemAt(fIndex); }
    Iterator& operator++()
    {
      ++fIndex;
      return *this;
    }
    bool operator==(const Iterator& other) const { return fIndex == other.fIndex; }

  private:
    const RecordList& fList;
    int32 fIndex;
  };
  Iterator begin() const { return Iterator(*this, 0); }
  Iterator end() const { return Iterator(*this, CountItems()); }

private:
  BList fItems;
};
