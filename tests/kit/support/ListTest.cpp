// Tests of the untyped list: items outside the range, missing items, inserting and removing.

#include <gtest/gtest.h>

#include "kit/support/List.h"

namespace {

// Checks BList with the addresses of local ints as items, so that items are told apart by pointer
// alone. Each test fills a list of its own, by appending or by inserting at an index. Misses show
// in the return values: null from a lookup, -1 from a search, false from an insertion or removal
// that cannot be done.
TEST(BListTest, ItemAtIsNullOutsideTheRange)
{
  int a = 1, b = 2;
  BList list;
  EXPECT_EQ(list.ItemAt(0), nullptr);
  EXPECT_EQ(list.FirstItem(), nullptr);
  EXPECT_EQ(list.LastItem(), nullptr);
  list.AddItem(&a);
  list.AddItem(&b);
  for (int32 index : {-100, -1, 2, 3, 1000})
    EXPECT_EQ(list.ItemAt(index), nullptr) << index;
  EXPECT_EQ(list.ItemAt(0), &a);
  EXPECT_EQ(list.ItemAt(1), &b);
  EXPECT_EQ(list.LastItem(), &b);
}

TEST(BListTest, IndexOfIsMinusOneForAMissingItem)
{
  int a = 1, b = 2, c = 3;
  BList list;
  EXPECT_EQ(list.IndexOf(&a), -1);
  list.AddItem(&a);
  list.AddItem(&b);
  EXPECT_EQ(list.IndexOf(&b), 1);
  EXPECT_EQ(list.IndexOf(&c), -1);
  EXPECT_EQ(list.IndexOf(nullptr), -1);
  EXPECT_FALSE(list.HasItem(&c));
}

TEST(BListTest, InsertAndRemoveKeepTheOthersInOrder)
{
  int items[4] = {};
  BList list;
  list.AddItem(&items[0]);
  list.AddItem(&items[2]);
  EXPECT_TRUE(list.AddItem(&items[1], 1));
  // With three items in the list, 5 lies past the end and -1 before the start; neither is clamped,
  // and the count stays 3.
  EXPECT_FALSE(list.AddItem(&items[3], 5));
  EXPECT_FALSE(list.AddItem(&items[3], -1));
  ASSERT_EQ(list.CountItems(), 3);
  EXPECT_EQ(list.ItemAt(1), &items[1]);
  // The cast selects the overload that takes an index, as a bare 0 is also a null pointer
  // constant.
  EXPECT_EQ(list.RemoveItem(int32(0)), &items[0]);
  EXPECT_EQ(list.RemoveItem(int32(7)), nullptr);
  EXPECT_FALSE(list.RemoveItem(&items[3]));
  EXPECT_TRUE(list.RemoveItem(&items[2]));
  ASSERT_EQ(list.CountItems(), 1);
  EXPECT_EQ(list.FirstItem(), &items[1]);
}

}  // namespace
