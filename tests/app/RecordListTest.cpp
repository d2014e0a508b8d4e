// Tests of the typed owning record list: what it deletes, what it gives back, and its order.

#include "app/RecordList.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A record that notes its own deletion, so that a test sees exactly what the list deleted.
struct Noted {
  Noted(int number, std::vector<int>& deleted) : number(number), deleted(deleted) {}
  ~Noted() { deleted.push_back(number); }
  int number;
  std::vector<int>& deleted;
};

std::vector<int> Numbers(const RecordList<Noted>& list)
{
  std::vector<int> numbers;
  for (const Noted* record : list)
    numbers.push_back(record ? record->number : -1);
  return numbers;
}

class RecordListTest : public ::testing::Test {
protected:
  RecordList<Noted> Made(std::initializer_list<int> numbers)
  {
    RecordList<Noted> list;
    for (int number : numbers)
      list.AddItem(new Noted(number, deleted));
    return list;
  }

  std::vector<int> deleted;
};

TEST_F(RecordListTest, DeletesWhatItHoldsWhenItGoesAndNothingTwice)
{
  {
    RecordList<Noted> list = Made({1, 2, 3});
    EXPECT_EQ(Numbers(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.FirstItem()->number, 1);
    EXPECT_EQ(list.LastItem()->number, 3);
    EXPECT_EQ(list.ItemAt(3), nullptr) << "outside the range";
    EXPECT_TRUE(deleted.empty());
  }
  EXPECT_EQ(deleted, (std::vector<int>{1, 2, 3}));
}

// Each way out of the list: deleted by it at once, given back to the caller, or let go of.
TEST_F(RecordListTest, GivesRecordsBackOrDeletesThemAsAsked)
{
  Noted* given = nullptr;
  Noted* taken = nullptr;
  {
    RecordList<Noted> list = Made({1, 2, 3, 4, 5});
    list.DeleteItem(list.IndexOf(list.ItemAt(1)));
    EXPECT_EQ(deleted, (std::vector<int>{2}));
    EXPECT_EQ(Numbers(list), (std::vector<int>{1, 3, 4, 5}));

    given = list.RemoveItem(0);
    EXPECT_EQ(given->number, 1);
    EXPECT_EQ(Numbers(list), (std::vector<int>{3, 4, 5}));

    // Taking leaves the place empty, so the others keep their indexes.
    taken = list.TakeAt(1);
    EXPECT_EQ(taken->number, 4);
    EXPECT_EQ(Numbers(list), (std::vector<int>{3, -1, 5}));
    EXPECT_EQ(list.TakeAt(1), nullptr) << "taken already";
    EXPECT_EQ(list.LastIndexOf(list.ItemAt(2)), 2);
    EXPECT_EQ(list.IndexOf(given), -1);
    EXPECT_EQ(list.LastIndexOf(given), -1);
    list.DeleteItem(-1);  // a record the list does not hold: nothing
    EXPECT_EQ(deleted, (std::vector<int>{2}));
  }
  EXPECT_EQ(deleted, (std::vector<int>{2, 3, 5})) << "what was given back is the caller's";
  delete given;
  delete taken;

  deleted.clear();
  Noted kept(9, deleted);
  {
    RecordList<Noted> list;
    list.AddItem(&kept);
    list.ReleaseAll();
    EXPECT_TRUE(list.IsEmpty());
  }
  EXPECT_TRUE(deleted.empty()) << "let go of, not deleted";
}

TEST_F(RecordListTest, TakingOverAndMovingKeepOrderAndOwnership)
{
  RecordList<Noted> front = Made({1, 2});
  RecordList<Noted> back = Made({3, 4});
  front.TakeAll(back);
  EXPECT_EQ(Numbers(front), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(back.IsEmpty());

  RecordList<Noted> moved(std::move(front));
  EXPECT_TRUE(front.IsEmpty());  // NOLINT(bugprone-use-after-move): a moved-from list is empty
  EXPECT_EQ(Numbers(moved), (std::vector<int>{1, 2, 3, 4}));

  // Assigning deletes what the list held before, and only that.
  RecordList<Noted> other = Made({7});
  other = std::move(moved);
  EXPECT_EQ(deleted, (std::vector<int>{7}));
  EXPECT_EQ(Numbers(other), (std::vector<int>{1, 2, 3, 4}));
  other.DeleteAll();
  EXPECT_EQ(deleted, (std::vector<int>{7, 1, 2, 3, 4}));
  EXPECT_TRUE(other.IsEmpty());
}

}  // namespace
