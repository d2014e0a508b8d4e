// Tests of the column list view without a window: fields, sorting, focus, selection, keys, scrolling.

#include "kit/columnlistview/ColumnListView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/support/Timing.h"

// The list's order, focus and selection without any window.

namespace {

// A column list view is driven here without a window, through direct calls and KeyDown. The
// fixture builds a list with three columns, AddProduct fills it, and Ids and Stocks read the order
// back through RowAt. Columns find their values by logical field number, so these constants tie
// together AddColumn, SetField and GetField. Rows belong to the list from AddRow until RemoveRow
// hands them back. Added rows may wait to be sorted in until the order is looked at, which is why
// some tests call RowAt in the middle.
constexpr int32 kNameField = 0;
constexpr int32 kPriceField = 1;
constexpr int32 kStockField = 2;

// A row that remembers its record, as the screens' rows do, and reports its deletion.
class RecordRow : public BRow {
public:
  // The flag is optional; when given, it must outlive the row, because the destructor writes to
  // it.
  RecordRow(int id, bool* deleted = nullptr) : id(id), fDeleted(deleted) {}
  ~RecordRow() override
  {
    if (fDeleted)
      *fDeleted = true;
  }
  int id;

private:
  bool* fDeleted;
};

class ColumnListViewTest : public ::testing::Test {
protected:
  // BRect edges are inclusive, so 0 to 399 is 400 pixels, exactly the 200 + 100 + 100 of the three
  // columns. The scrolling tests depend on that match.
  ColumnListViewTest() : list(BRect(0, 0, 399, 299), "list", B_FOLLOW_ALL_SIDES, 0, B_NO_BORDER, true)
  {
    // Added out of logical order on purpose: the logical index, not the position, picks the field.
    nameColumn = new BStringColumn("Produkt", 200, 15, 800, 255);
    stockColumn = new BIntegerColumn("Vorrat", 100, 15, 500);
    priceColumn = new BStringColumn("Preis", 100, 15, 500, 255);
    list.AddColumn(nameColumn, kNameField);
    list.AddColumn(stockColumn, kStockField);
    list.AddColumn(priceColumn, kPriceField);
  }

  // The fields are set before AddRow because a sorted list needs them to find the row's place. The
  // list owns the row afterwards, so the returned pointer is good only until the row is deleted or
  // the list cleared.
  RecordRow* AddProduct(int id, const char* name, const char* price, int32 stock)
  {
    auto* row = new RecordRow(id);
    row->SetField(new BStringField(name), kNameField);
    row->SetField(new BStringField(price), kPriceField);
    row->SetField(new BIntegerField(stock), kStockField);
    list.AddRow(row);
    return row;
  }

  std::vector<int> Ids()
  {
    std::vector<int> ids;
    // RowAt returns null past the last row, which ends the loop. The cast holds because the tests
    // put nothing but RecordRows into the list.
    for (int32 i = 0; BRow* row = list.RowAt(i); ++i)
      ids.push_back(static_cast<RecordRow*>(row)->id);
    return ids;
  }

  std::vector<int32> Stocks()
  {
    std::vector<int32> stocks;
    for (int32 i = 0; BRow* row = list.RowAt(i); ++i)
      stocks.push_back(static_cast<BIntegerField*>(row->GetField(kStockField))->Value());
    return stocks;
  }

  // The false passed to SetSortColumn makes this the only sort key; true would add it behind the
  // keys already set.
  void SortByStock(bool ascending = true)
  {
    list.SetSortingEnabled(true);
    list.SetSortColumn(stockColumn, false, ascending);
  }

  BColumnListView list;
  BStringColumn* nameColumn;
  BIntegerColumn* stockColumn;
  BStringColumn* priceColumn;
};

TEST_F(ColumnListViewTest, ColumnsFindTheirFieldsByLogicalIndex)
{
  EXPECT_EQ(list.CountColumns(), 3);
  // Position 1 holds the stock column although its logical number is 2, so the two kinds of index
  // can't be mixed up unnoticed.
  EXPECT_EQ(list.ColumnAt(1), stockColumn);
  EXPECT_EQ(stockColumn->LogicalFieldNum(), kStockField);
  EXPECT_EQ(priceColumn->LogicalFieldNum(), kPriceField);
  EXPECT_EQ(list.ColumnAt(3), nullptr);
  EXPECT_EQ(list.ColumnAt(-1), nullptr);

  BRow* row = AddProduct(1, "Milch", "1.09", 7);
  BField* stock = row->GetField(stockColumn->LogicalFieldNum());
  ASSERT_NE(stock, nullptr);
  EXPECT_TRUE(stockColumn->AcceptsField(stock));
  // The price column holds strings, so it must refuse an integer field.
  EXPECT_FALSE(priceColumn->AcceptsField(stock));
  EXPECT_EQ(static_cast<BIntegerField*>(stock)->Value(), 7);
  EXPECT_STREQ(static_cast<BStringField*>(row->GetField(priceColumn->LogicalFieldNum()))->String(), "1.09");
  EXPECT_EQ(row->GetField(3), nullptr);
  EXPECT_EQ(row->GetField(-1), nullptr);
}

TEST_F(ColumnListViewTest, RowReplacesAFieldAndKeepsTheNewOne)
{
  BRow row;
  row.SetField(new BStringField("alt"), 2);
  row.SetField(new BStringField("neu"), 2);
  // The count covers the fields that are set, not the slots: with only number 2 filled it is 1,
  // and number 0 reads as null.
  EXPECT_EQ(row.CountFields(), 1);
  EXPECT_STREQ(static_cast<BStringField*>(row.GetField(2))->String(), "neu");
  EXPECT_EQ(row.GetField(0), nullptr);
}

TEST_F(ColumnListViewTest, RowTakesItsHeightFromTheListFont)
{
  BFont big;
  big.SetSize(30);
  list.SetFont(&big);
  BRow* row = AddProduct(1, "a", "1.00", 1);
  EXPECT_NE(row->Height(), 16);
  EXPECT_EQ(row->Height(), list.RowHeight());
  font_height height;
  big.GetHeight(&height);
  // A row must be tall enough for the font's ascent and descent together, or its text would be cut
  // off.
  EXPECT_GE(list.RowHeight(), height.ascent + height.descent);

  const float before = list.RowHeight();
  BFont small;
  small.SetSize(10);
  list.SetFont(&small);
  EXPECT_LT(list.RowHeight(), before);
  // The row was added under the big font, so its height has to follow the list's font and not stay
  // as it was at insertion.
  EXPECT_EQ(row->Height(), list.RowHeight());
}

TEST_F(ColumnListViewTest, SortedInsertPutsIntegersInOrderWhateverTheInsertOrder)
{
  // These are all six orders of three values. Compared as text, 12 would come before 5, so the
  // expected result also shows that the values are compared as numbers.
  const std::vector<std::vector<int32>> orders = {
    {5, -2, 12}, {12, 5, -2}, {-2, 5, 12}, {5, 12, -2}, {12, -2, 5}, {-2, 12, 5}};
  for (const auto& order : orders) {
    list.Clear();
    SortByStock();
    for (size_t i = 0; i < order.size(); ++i)
      AddProduct(int(i), "x", "0.00", order[i]);
    EXPECT_EQ(Stocks(), (std::vector<int32>{-2, 5, 12}));
  }
}

TEST_F(ColumnListViewTest, EqualKeysGoAfterTheRowsAlreadyThere)
{
  SortByStock();
  AddProduct(1, "a", "0", 5);
  AddProduct(2, "b", "0", 3);
  // Reading the order here settles the first two rows, so the next three have to be merged into a
  // list that is already sorted. Stock 3 then gives rows 2 and 4, and stock 5 gives 1, 3 and 5.
  EXPECT_EQ(Ids(), (std::vector<int>{2, 1}));  // looked at before the others come
  AddProduct(3, "c", "0", 5);
  AddProduct(4, "d", "0", 3);
  AddProduct(5, "e", "0", 5);
  EXPECT_EQ(Ids(), (std::vector<int>{2, 4, 1, 3, 5}));

  // One by one, with the order looked at after each insert, gives the same.
  list.Clear();
  SortByStock();
  for (auto [id, stock] : std::vector<std::pair<int, int32>>{{1, 5}, {2, 3}, {3, 5}, {4, 3}, {5, 5}}) {
    AddProduct(id, "x", "0", stock);
    // Asking for a row after each insert forces the list to bring its order up to date each time.
    ASSERT_NE(list.RowAt(0), nullptr);
  }
  EXPECT_EQ(Ids(), (std::vector<int>{2, 4, 1, 3, 5}));
}

TEST_F(ColumnListViewTest, TextColumnsSortWithoutRegardToCase)
{
  list.SetSortingEnabled(true);
  list.SetSortColumn(nameColumn, false, true);
  AddProduct(1, "banane", "0", 0);
  AddProduct(2, "Apfel", "0", 0);
  AddProduct(3, "Birne", "0", 0);
  AddProduct(4, "apfelsine", "0", 0);
  AddProduct(5, "APFEL", "0", 0);
  // "Apfel" and "APFEL" are equal: insert order between them.
  EXPECT_EQ(Ids(), (std::vector<int>{2, 5, 4, 1, 3}));
}

TEST_F(ColumnListViewTest, PricesAsTextSortAsText)
{
  list.SetSortingEnabled(true);
  list.SetSortColumn(priceColumn, false, true);
  // As text the first characters decide: '1' before '2' before '9', so 10.00 comes first and 9.50
  // last.
  AddProduct(1, "x", "9.50", 0);
  AddProduct(2, "x", "10.00", 0);
  AddProduct(3, "x", "2.50", 0);
  EXPECT_EQ(Ids(), (std::vector<int>{2, 3, 1}));
}

TEST(CompareIgnoringCaseTest, FoldsAsciiLettersOnly)
{
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // The '[' case fixes the direction of the folding: '[' comes before 'a' but after 'A', so
  // letters must be compared in lower case.
  const Case cases[] = {
    {"abc", "ABC", 0},  {"abc", "abd", -1},     {"Zebra", "apfel", 1}, {"", "", 0},
    {"", "a", -1},      {"a", "", 1},           {"10.00", "9.50", -1}, {"[", "a", -1},  // '[' lies between 'Z' and 'a'
    {"\xc3\x84", "\xc3\xa4", -1},  // Ä and ä are not folded: compared by their bytes
  };
  for (const Case& c : cases) {
    const int result = CompareIgnoringCase(c.a, c.b);
    // Only the sign of the result is compared, so any negative or positive number will do.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST_F(ColumnListViewTest, SecondSortKeyDecidesBetweenEqualFirstKeys)
{
  list.SetSortingEnabled(true);
  list.SetSortColumn(stockColumn, false, true);
  // The true adds the name as a second key and the false makes it descending. Stock 1 gives "c"
  // then "a", rows 2 and 4; stock 2 gives "b" then "a", rows 3 and 1.
  list.SetSortColumn(nameColumn, true, false);
  AddProduct(1, "a", "0", 2);
  AddProduct(2, "c", "0", 1);
  AddProduct(3, "b", "0", 2);
  AddProduct(4, "a", "0", 1);
  EXPECT_EQ(Ids(), (std::vector<int>{2, 4, 3, 1}));
}

TEST_F(ColumnListViewTest, UpdateRowMovesARowToItsNewPlace)
{
  SortByStock();
  AddProduct(1, "a", "0", 5);
  BRow* moving = AddProduct(2, "b", "0", 12);
  AddProduct(3, "c", "0", -2);
  list.SetFocusRow(moving, true);
  ASSERT_EQ(Ids(), (std::vector<int>{3, 1, 2}));

  static_cast<BIntegerField*>(moving->GetField(kStockField))->SetValue(1);
  // Changing the field's value doesn't move the row by itself; UpdateRow makes the list place it
  // again. Stocks -2, 1, 5 then give 3, 2, 1.
  list.UpdateRow(moving);
  EXPECT_EQ(Ids(), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(list.FocusRow(), moving);
  EXPECT_EQ(list.IndexOf(moving), 1);
  EXPECT_EQ(list.CurrentSelection(), moving);

  static_cast<BIntegerField*>(moving->GetField(kStockField))->SetValue(-10);
  list.UpdateRow(moving);
  EXPECT_EQ(Ids(), (std::vector<int>{2, 3, 1}));
  // Keys after an update still move from the focus row's new place.
  list.KeyDown("\x1f", 1);  // down
  // The focus row moved from index 1 to 0, so down leads to index 1, which is row 3. An index left
  // over from before the update would have led to row 1.
  EXPECT_EQ(static_cast<RecordRow*>(list.FocusRow())->id, 3);
}

TEST_F(ColumnListViewTest, SortingOffAppendsAndSwitchingItOnSorts)
{
  // The sort column can be chosen while sorting is off; it takes effect only once sorting is
  // switched on.
  list.SetSortColumn(stockColumn, false, true);
  AddProduct(1, "a", "0", 5);
  AddProduct(2, "b", "0", -2);
  AddProduct(3, "c", "0", 12);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3}));
  BRow* row = list.RowAt(0);
  static_cast<BIntegerField*>(row->GetField(kStockField))->SetValue(100);
  list.UpdateRow(row);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3}));

  // The stocks are now 100, -2 and 12, so the ascending order is 2, 3, 1 and the later descending
  // one 1, 3, 2.
  list.SetSortingEnabled(true);
  EXPECT_EQ(Ids(), (std::vector<int>{2, 3, 1}));
  list.SetSortColumn(stockColumn, false, false);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 2}));
}

TEST_F(ColumnListViewTest, RowAtAndIndexOfOutsideTheList)
{
  EXPECT_EQ(list.RowAt(0), nullptr);
  BRow* row = AddProduct(1, "a", "0", 0);
  EXPECT_EQ(list.RowAt(0), row);
  EXPECT_EQ(list.RowAt(1), nullptr);
  EXPECT_EQ(list.RowAt(-1), nullptr);
  BRow stranger;
  EXPECT_EQ(list.IndexOf(&stranger), -1);
  EXPECT_EQ(list.IndexOf(nullptr), -1);
  EXPECT_EQ(list.CountRows(), 1);
}

TEST_F(ColumnListViewTest, SetFocusRowWithSelectMakesTheOnlySelectedRow)
{
  list.SetSelectionMode(B_MULTIPLE_SELECTION_LIST);
  BRow* a = AddProduct(1, "a", "0", 0);
  BRow* b = AddProduct(2, "b", "0", 0);
  BRow* c = AddProduct(3, "c", "0", 0);
  EXPECT_EQ(list.FocusRow(), nullptr);
  EXPECT_EQ(list.CurrentSelection(), nullptr);

  list.AddToSelection(a);
  list.AddToSelection(c);
  // Called without a row, CurrentSelection gives the first selected row; called with one, it gives
  // the next selected row after it, and null at the end.
  EXPECT_EQ(list.CurrentSelection(), a);
  EXPECT_EQ(list.CurrentSelection(a), c);
  EXPECT_EQ(list.CurrentSelection(c), nullptr);

  list.SetFocusRow(b, true);
  EXPECT_EQ(list.FocusRow(), b);
  EXPECT_EQ(list.CurrentSelection(), b);
  EXPECT_EQ(list.CurrentSelection(b), nullptr);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_FALSE(c->IsSelected());

  // Focus and selection are separate: moving the focus with false leaves b selected.
  list.SetFocusRow(c, false);
  EXPECT_EQ(list.FocusRow(), c);
  EXPECT_EQ(list.CurrentSelection(), b);

  // The cast picks the overload that takes an index, since a literal 0 could also stand for a null
  // row pointer.
  list.SetFocusRow(int32(0), true);
  EXPECT_EQ(list.FocusRow(), a);
  EXPECT_EQ(list.CurrentSelection(), a);

  list.DeselectAll();
  EXPECT_EQ(list.CurrentSelection(), nullptr);
  EXPECT_EQ(list.FocusRow(), a);
}

TEST_F(ColumnListViewTest, SingleSelectionKeepsOneRow)
{
  list.SetSelectionMode(B_SINGLE_SELECTION_LIST);
  BRow* a = AddProduct(1, "a", "0", 0);
  BRow* b = AddProduct(2, "b", "0", 0);
  list.AddToSelection(a);
  // In single selection mode adding a row replaces the selected one, so a loses its selection
  // without a call to DeselectAll.
  list.AddToSelection(b);
  EXPECT_EQ(list.CurrentSelection(), b);
  EXPECT_EQ(list.CurrentSelection(b), nullptr);
  EXPECT_FALSE(a->IsSelected());
}

TEST_F(ColumnListViewTest, RemoveRowHandsTheRowBackAndMovesTheFocus)
{
  bool deleted = false;
  auto* first = new RecordRow(1, &deleted);
  list.AddRow(first);
  BRow* second = AddProduct(2, "b", "0", 0);
  BRow* third = AddProduct(3, "c", "0", 0);

  list.SetFocusRow(first, true);
  // RemoveRow doesn't delete: the row comes back detached and unselected, and the test has to
  // delete it.
  list.RemoveRow(first);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(first->ListView(), nullptr);
  EXPECT_FALSE(first->IsSelected());
  // The focus passes on to the next row, but the selection doesn't go with it.
  EXPECT_EQ(list.CurrentSelection(), nullptr);
  EXPECT_EQ(list.IndexOf(first), -1);
  EXPECT_EQ(list.FocusRow(), second);  // the row now at the removed row's index
  EXPECT_EQ(Ids(), (std::vector<int>{2, 3}));
  delete first;
  EXPECT_TRUE(deleted);

  list.SetFocusRow(third, true);
  list.RemoveRow(third);
  EXPECT_EQ(list.FocusRow(), second);  // the removed row was the last: the new last row
  delete third;

  list.RemoveRow(second);
  EXPECT_EQ(list.FocusRow(), nullptr);
  EXPECT_EQ(list.CountRows(), 0);
  list.KeyDown("\x1e", 1);  // up on an empty list
  EXPECT_EQ(list.FocusRow(), nullptr);
  delete second;
}

TEST_F(ColumnListViewTest, RemovingARowAboveKeepsTheFocusOnItsRow)
{
  BRow* a = AddProduct(1, "a", "0", 0);
  AddProduct(2, "b", "0", 0);
  BRow* c = AddProduct(3, "c", "0", 0);
  list.SetFocusRow(c, true);
  // Row c slides from index 2 to 1. The focus belongs to the row and not to the index, so the up
  // key below must start from 1.
  list.RemoveRow(a);
  delete a;
  EXPECT_EQ(list.FocusRow(), c);
  list.KeyDown("\x1e", 1);  // up: from index 1 to index 0
  EXPECT_EQ(static_cast<RecordRow*>(list.FocusRow())->id, 2);
}

TEST_F(ColumnListViewTest, DeletingARowStillInTheListTakesItOut)
{
  BRow* a = AddProduct(1, "a", "0", 0);
  AddProduct(2, "b", "0", 0);
  list.SetFocusRow(a, true);
  // Deleting a row that is still listed must leave no pointer to it behind: the order, the focus
  // and the selection are each checked.
  delete a;
  EXPECT_EQ(Ids(), (std::vector<int>{2}));
  EXPECT_EQ(static_cast<RecordRow*>(list.FocusRow())->id, 2);
  EXPECT_EQ(list.CurrentSelection(), nullptr);
}

TEST_F(ColumnListViewTest, ClearDeletesEveryRow)
{
  bool deletedListed = false, deletedPending = false;
  list.AddRow(new RecordRow(1, &deletedListed));
  // Looking at row 0 brings the first row into the list's order, while the second one, added after
  // it, is still waiting. Clear has to delete rows in both states.
  ASSERT_NE(list.RowAt(0), nullptr);
  SortByStock();
  list.AddRow(new RecordRow(2, &deletedPending));  // not merged in yet
  list.Clear();
  EXPECT_TRUE(deletedListed);
  EXPECT_TRUE(deletedPending);
  EXPECT_EQ(list.CountRows(), 0);
  EXPECT_EQ(list.FocusRow(), nullptr);
  EXPECT_EQ(list.CurrentSelection(), nullptr);
}

TEST_F(ColumnListViewTest, ArrowKeysMoveAndSelectTheFocusRow)
{
  list.SetSelectionMode(B_SINGLE_SELECTION_LIST);
  for (int id = 0; id < 4; ++id)
    AddProduct(id, "x", "0", 0);
  list.KeyDown("\x1e", 1);  // up without a focus row: the last row
  EXPECT_EQ(list.IndexOf(list.FocusRow()), 3);
  EXPECT_EQ(list.CurrentSelection(), list.FocusRow());
  list.KeyDown("\x1f", 1);  // down on the last row stays
  EXPECT_EQ(list.IndexOf(list.FocusRow()), 3);

  // Dropping the focus leaves the selection as it was, so that is cleared separately to start
  // afresh.
  list.SetFocusRow(static_cast<BRow*>(nullptr));
  list.DeselectAll();
  list.KeyDown("\x1f", 1);  // down without a focus row: the first row
  EXPECT_EQ(list.IndexOf(list.FocusRow()), 0);
  list.KeyDown("\x1f", 1);
  EXPECT_EQ(list.IndexOf(list.FocusRow()), 1);
  EXPECT_EQ(list.CurrentSelection(), list.RowAt(1));
  EXPECT_EQ(list.CurrentSelection(list.RowAt(1)), nullptr);
  list.KeyDown("\x1e", 1);
  list.KeyDown("\x1e", 1);  // up on the first row stays
  EXPECT_EQ(list.IndexOf(list.FocusRow()), 0);
}

TEST_F(ColumnListViewTest, SpaceTogglesTheSelectionOfTheFocusRow)
{
  AddProduct(1, "a", "0", 0);
  BRow* b = AddProduct(2, "b", "0", 0);
  // Focus without selection, so the first space has to select the row and the second to deselect
  // it.
  list.SetFocusRow(b, false);
  list.KeyDown(" ", 1);
  EXPECT_EQ(list.CurrentSelection(), b);
  list.KeyDown(" ", 1);
  EXPECT_EQ(list.CurrentSelection(), nullptr);
  EXPECT_EQ(list.FocusRow(), b);
}

TEST_F(ColumnListViewTest, PageKeysScrollByAPageAndLeaveTheFocusRow)
{
  for (int id = 0; id < 100; ++id)
    AddProduct(id, "x", "0", 0);
  // Number of whole rows that fit in the data area. BRect's Height is one less than the pixels
  // covered, hence the + 1, and the conversion drops a partly shown row: 280 pixels with 18-pixel
  // rows would give 15.
  const int32 page = int32((list.DataRect().Height() + 1) / list.RowHeight());
  ASSERT_GT(page, 1);
  list.SetFocusRow(int32(0), true);
  list.KeyDown("\x0c", 1);  // page down
  EXPECT_EQ(list.ScrollOffsetY(), float(page) * list.RowHeight());
  EXPECT_EQ(list.IndexOf(list.FocusRow()), 0);
  EXPECT_EQ(list.CurrentSelection(), list.FocusRow());
  // Two pages down and one up leave the list one page down, so the offset is the same as after the
  // first key.
  list.KeyDown("\x0c", 1);
  list.KeyDown("\x0b", 1);  // page up
  EXPECT_EQ(list.ScrollOffsetY(), float(page) * list.RowHeight());
  for (int i = 0; i < 5; ++i)
    list.KeyDown("\x0b", 1);
  EXPECT_EQ(list.ScrollOffsetY(), 0) << "no further than the first row";
  // A page is more than one row, as asserted above, so fifty of them cover at least 100 rows and
  // are sure to reach the end.
  for (int i = 0; i < 50; ++i)
    list.KeyDown("\x0c", 1);
  EXPECT_TRUE(list.DataRect().Contains(list.RowRect(99))) << "down to the last row, and no further";
  EXPECT_EQ(list.IndexOf(list.FocusRow()), 0);
  // The focus row was still 0 and far out of view, so the key moves it to 1 and has to scroll back
  // up to it.
  list.KeyDown("\x1f", 1);  // down arrow: the focus row moves and comes back into view
  EXPECT_EQ(list.IndexOf(list.FocusRow()), 1);
  EXPECT_TRUE(list.DataRect().Contains(list.RowRect(1)));
}

TEST_F(ColumnListViewTest, SideArrowsScrollOnlyWhenTheColumnsAreWider)
{
  AddProduct(1, "a", "0", 0);
  list.KeyDown("\x1d", 1);  // right: the 400 pixels of columns fill the 400-pixel list minus its scroll bar
  // The furthest offset is the width of the columns minus the visible width. Without the scroll
  // bar's share it would be 0, as the columns are exactly as wide as the list.
  const float max = 400 - (list.DataRect().Width() + 1);
  EXPECT_GT(list.ScrollOffsetX(), 0);
  EXPECT_LE(list.ScrollOffsetX(), max);
  for (int i = 0; i < 20; ++i)
    list.KeyDown("\x1d", 1);
  EXPECT_EQ(list.ScrollOffsetX(), max);
  for (int i = 0; i < 20; ++i)
    list.KeyDown("\x1c", 1);
  EXPECT_EQ(list.ScrollOffsetX(), 0);

  nameColumn->SetWidth(100);  // 300 pixels of columns now fit
  list.KeyDown("\x1d", 1);
  EXPECT_EQ(list.ScrollOffsetX(), 0);
  // Side arrows only scroll. No row has had the focus in this test, so FocusRow is null and its
  // index is -1.
  EXPECT_EQ(list.IndexOf(list.FocusRow()), -1);
}

TEST_F(ColumnListViewTest, ScrollToShowsTheRow)
{
  for (int id = 0; id < 200; ++id)
    AddProduct(id, "x", "0", 0);
  BRow* far = list.RowAt(150);
  list.ScrollTo(far);
  EXPECT_TRUE(list.DataRect().Contains(list.RowRect(150)));
  // Just far enough, by whole rows: the top row shown starts at the top of the data area.
  EXPECT_GT(list.RowRect(150).bottom + list.RowHeight(), list.DataRect().bottom);
  // Offsets stay at multiples of the row height, so the top row is never cut.
  EXPECT_EQ(std::fmod(list.ScrollOffsetY(), list.RowHeight()), 0);
  list.ScrollTo(list.RowAt(3));
  // Scrolling up brings the row to the top edge, while scrolling down above stopped as soon as the
  // row fitted at the bottom.
  EXPECT_EQ(list.RowRect(3).top, list.DataRect().top);
}

TEST_F(ColumnListViewTest, ColumnWidthStaysWithinItsLimits)
{
  BStringColumn column("t", 5, 10, 50, B_TRUNCATE_END);
  // The limits already apply in the constructor: 5 is raised to the minimum of 10, just as 80 is
  // lowered to 50 below.
  EXPECT_EQ(column.Width(), 10);
  column.SetWidth(80);
  EXPECT_EQ(column.Width(), 50);
  column.SetWidth(20);
  EXPECT_EQ(column.Width(), 20);
}

TEST_F(ColumnListViewTest, HundredThousandSortedInsertsAreQuick)
{
  SortByStock();
  // The fixed seed gives the same stocks on every run.
  std::mt19937 random(7);
  // There are only 2001 possible values for 100000 rows, so many rows share a stock and the check
  // of equal keys has plenty to work on.
  std::uniform_int_distribution<int32> stock(-1000, 1000);
  // The rows are built before the clock starts, so the measured time is the list's own.
  std::vector<RecordRow*> rows;
  for (int id = 0; id < 100000; ++id) {
    auto* row = new RecordRow(id);
    row->SetField(new BStringField("Produkt mit einem Namen"), kNameField);
    row->SetField(new BStringField("1.00"), kPriceField);
    row->SetField(new BIntegerField(stock(random)), kStockField);
    rows.push_back(row);
  }
  const double start = ThreadCpuSeconds();
  for (RecordRow* row : rows)
    list.AddRow(row);
  // Asking for a row forces any postponed sorting to happen inside the measured time.
  ASSERT_NE(list.RowAt(50000), nullptr);
  BRow* last = list.RowAt(99999);
  list.SetFocusRow(last, true);
  list.ScrollTo(last);
  EXPECT_LT(ThreadCpuSeconds() - start, 1.0 * kTimeScale);
  EXPECT_EQ(list.CountRows(), 100000);
  std::vector<int32> stocks = Stocks();
  EXPECT_TRUE(std::is_sorted(stocks.begin(), stocks.end()));
  // Equal stocks keep their insert order.
  for (int32 i = 1; i < list.CountRows(); ++i) {
    if (stocks[size_t(i)] == stocks[size_t(i) - 1]) {
      ASSERT_LT(static_cast<RecordRow*>(list.RowAt(i - 1))->id, static_cast<RecordRow*>(list.RowAt(i))->id);
    }
  }

  // Reversing the order is one sort, not a sort per row.
  const double resort = ThreadCpuSeconds();
  list.SetSortColumn(stockColumn, false, false);
  EXPECT_LT(ThreadCpuSeconds() - resort, 1.0 * kTimeScale);
  stocks = Stocks();
  // Read from the back, a descending list is ascending, so the reverse iterators check the new
  // order.
  EXPECT_TRUE(std::is_sorted(stocks.rbegin(), stocks.rend()));
  EXPECT_EQ(list.FocusRow(), last);
  // The focus row had the highest stock and was last; now it is among the first, so its index has
  // to be looked up again.
  const int32 focusIndex = list.IndexOf(last);
  ASSERT_GE(focusIndex, 0);
  EXPECT_EQ(list.RowAt(focusIndex), last);
  list.KeyDown("\x1f", 1);  // down moves on from the focus row's place after the sort
  // Down on the last row stays there, so the expected index is capped at 99999.
  EXPECT_EQ(list.IndexOf(list.FocusRow()), std::min(focusIndex + 1, int32(99999)));
}

}  // namespace
