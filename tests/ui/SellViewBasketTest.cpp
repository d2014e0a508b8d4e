// Tests of the basket on the sales screen: its lines and total, the application object's answers for
// them, saving, a basket a save deleted, and what a count change redraws.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "app/RecordGuard.h"
#include "app/Records.h"
#include "kit/app/Message.h"
#include "kit/columnlistview/Column.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/StringView.h"
#include "kit/interface/Window.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/Price.h"
#include "tests/support/SameColor.h"
#include "tests/support/SellViewFixture.h"
#include "tests/support/TestClock.h"
#include "tests/support/WindowLocker.h"
#include "ui/QuorStackView.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kit::HeadlessDisplay;

namespace {

TEST_F(SellViewTest, ABasketShowsItsLinesAndTotal)
{
  // The two prices are equal, so only the counts tell the lines apart: 3 × 2.50 = 7.50 and 2 ×
  // 2.50 = 5.00, which add up to the 12.50 expected below.
  product_f* apple = records.Product("Apfel", 2.5f);
  product_f* bread = records.Product("Brot", 2.5f);
  basket_f* basket = records.Basket(LocalTime(2006, 3, 5, 9, 7), BasketSaved::kNo);
  trade_info* first = records.Line(basket, apple, 3);
  trade_info* second = records.Line(basket, bread, 2);

  // The reference carries the record's serial next to its address. The address alone could not
  // tell a basket that still exists from one that has been deleted, which a later test relies on.
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(basket, basket->serial)); });

  const std::vector<std::vector<std::string>> expected = {{"3", "Apfel", "2.50", "7.50"},
                                                          {"2", "Brot", "2.50", "5.00"}};
  EXPECT_EQ(RowTexts(), expected);
  EXPECT_EQ(Sum(), "12.50");
  // Day, month and hour carry no leading zero, while the minute has two digits.
  EXPECT_EQ(Date(), "5.3.2006 9:07");
  EXPECT_EQ(Current(), basket);
  EXPECT_EQ(FocusLine(), second) << "the last line shown is the focus row";
  EXPECT_NE(FocusLine(), first);
  EXPECT_TRUE(SameColor(ListColor(), kModifiedColor));
  Locked([&] { EXPECT_TRUE(view->SaleList()->FocusRow()->IsSelected()); });

  // The view reads the flag each time a basket is shown, so the same basket turns from the
  // modified to the saved colour. The row count must be 2 and not 4, because ShowBasket clears the
  // old rows before it adds the lines.
  basket->saved = true;
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(basket, basket->serial)); });
  EXPECT_EQ(RowTexts().size(), 2u) << "showing a basket again starts from an empty list";
  EXPECT_TRUE(SameColor(ListColor(), kSavedColor));
}

// A removed line stays in its basket's records and is only marked by its state, so ShowBasket has
// to skip it in the rows and in the total.
TEST_F(SellViewTest, RemovedLinesAreLeftOut)
{
  product_f* apple = records.Product("Apfel", 2.5f);
  product_f* bread = records.Product("Brot", 1.25f);
  basket_f* allRemoved = records.Basket(1000, BasketSaved::kNo);
  records.Line(allRemoved, apple, 2, TRADE_STATE_REMOVE);
  records.Line(allRemoved, bread, 1, TRADE_STATE_REMOVE);
  basket_f* mixed = records.Basket(2000, BasketSaved::kNo);
  trade_info* kept = records.Line(mixed, apple, 1, TRADE_STATE_UPDATE);
  records.Line(mixed, bread, 4, TRADE_STATE_REMOVE);

  Locked([&] { view->ShowBasket(RecordRef<basket_f>(allRemoved, allRemoved->serial)); });
  EXPECT_TRUE(RowTexts().empty());
  // With no line left the total reads "0", without the two decimals an amount gets.
  EXPECT_EQ(Sum(), "0");
  EXPECT_EQ(FocusLine(), nullptr);
  // A basket without visible lines is still the current one. Being empty on screen is not the same
  // as having no basket.
  EXPECT_EQ(Current(), allRemoved);

  Locked([&] { view->ShowBasket(RecordRef<basket_f>(mixed, mixed->serial)); });
  // Counting the removed bread as well would add 4 × 1.25 = 5.00 and make the total 7.50.
  const std::vector<std::vector<std::string>> expected = {{"1", "Apfel", "2.50", "2.50"}};
  EXPECT_EQ(RowTexts(), expected);
  EXPECT_EQ(Sum(), "2.50");
  EXPECT_EQ(FocusLine(), kept);
}

TEST_F(SellViewTest, AddTradeMakesTheLinesBasketCurrent)
{
  product_f* apple = records.Product("Apfel", 2.5f);
  product_f* bread = records.Product("Brot", 1.2f);
  basket_f* basket = records.Basket(kClock, BasketSaved::kYes);
  // Start with no basket held, so that the first AddTrade has to take the basket from the line
  // itself.
  Locked([&] { view->ShowNewBasket(); });

  trade_info* first = records.Line(basket, apple, 1, TRADE_STATE_ADD);
  // AddTrade is given only the line. It makes the line's basket current, appends the row, moves
  // the focus to it and renews the total: 2.50 after the first call, 2.50 + 1.20 = 3.70 after the
  // second.
  Locked([&] { view->AddTrade(RecordRef<trade_info>(first, first->serial)); });
  EXPECT_EQ(Current(), basket);
  trade_info* second = records.Line(basket, bread, 1, TRADE_STATE_ADD);
  Locked([&] { view->AddTrade(RecordRef<trade_info>(second, second->serial)); });

  const std::vector<std::vector<std::string>> expected = {{"1", "Apfel", "2.50", "2.50"},
                                                          {"1", "Brot", "1.20", "1.20"}};
  EXPECT_EQ(RowTexts(), expected);
  EXPECT_EQ(Sum(), "3.70");
  EXPECT_EQ(FocusLine(), second);
  // The basket was created as saved, so the modified colour comes from adding the lines.
  EXPECT_TRUE(SameColor(ListColor(), kModifiedColor)) << "every added line marks the basket as changed";
  EXPECT_EQ(view->InitTradeTime(), int64(kClock));
}

TEST_F(SellViewTest, ALineAlreadyShownKeepsItsOneRow)
{
  // A withdrawn product scanned: the application object stores it (UPDATE_PRODUCT), then makes
  // the line (ADD_TRADE). The rebuild for UPDATE_PRODUCT already reads the new line.
  product_f* cheese = records.Product("Kaese", 2.5f);
  product_f* soap = records.Product("Seife", 1.99f);
  basket_f* basket = records.Basket(kClock, BasketSaved::kNo);
  records.Line(basket, cheese, 1, TRADE_STATE_ADD);
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(basket, basket->serial)); });
  trade_info* soapLine = records.Line(basket, soap, 1, TRADE_STATE_ADD);
  Locked([&] {
    // The order matters here. The rebuild already makes the row for soapLine, so AddTrade has to
    // find that row and may not append another. A second row would show the soap twice in the
    // list.
    view->UpdateCurrentBasket();
    view->AddTrade(RecordRef<trade_info>(soapLine, soapLine->serial));
  });
  const std::vector<std::vector<std::string>> expected = {{"1", "Kaese", "2.50", "2.50"},
                                                          {"1", "Seife", "1.99", "1.99"}};
  EXPECT_EQ(RowTexts(), expected);
  EXPECT_EQ(FocusLine(), soapLine);
  // 2.50 + 1.99, with the soap counted once.
  EXPECT_EQ(Sum(), "4.49");
}

TEST_F(SellViewTest, UpdateTradeRewritesOnlyTheLinesRow)
{
  product_f* apple = records.Product("Apfel", 2.5f);
  product_f* bread = records.Product("Brot", 0.3f);
  basket_f* basket = records.Basket(5000, BasketSaved::kNo);
  trade_info* first = records.Line(basket, apple, 1);
  trade_info* second = records.Line(basket, bread, 1);
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(basket, basket->serial)); });

  {
    // The records are changed under their guard, and the block ends before the window is locked.
    // Where this test code holds both locks at once, it takes the window's first and the guard
    // second; keep to that order.
    BAutolock lock(records.guard.Lock());
    first->trade->number = 7;
    first->product->name = "renamed";  // the name is set once, when the row is made
    // 17.50 for seven apples plus 0.30 for the bread gives the 17.80 expected below.
    basket->sum = Price(7 * 2.5 + 0.3);
    // The count has changed, but the colour follows the basket's flag: UpdateTrade must show the
    // saved colour, unlike AddTrade, which marks the basket as modified.
    basket->saved = true;
  }
  Locked([&] { view->UpdateTrade(RecordRef<trade_info>(first, first->serial)); });
  const std::vector<std::vector<std::string>> expected = {{"7", "Apfel", "2.50", "17.50"},
                                                          {"1", "Brot", "0.30", "0.30"}};
  EXPECT_EQ(RowTexts(), expected);
  EXPECT_EQ(Sum(), "17.80");
  EXPECT_TRUE(SameColor(ListColor(), kSavedColor));
  EXPECT_EQ(FocusLine(), second) << "the focus stays where it was";

  // A line that has no row on display changes nothing at all.
  basket_f* other = records.Basket(6000, BasketSaved::kNo);
  // This line belongs to a basket that is not on display. Its sum of 99 is chosen so that it would
  // stand out if UpdateTrade took the total from the line's basket without first finding a row.
  trade_info* elsewhere = records.Line(other, apple, 9);
  other->sum = Price(99);
  Locked([&] { view->UpdateTrade(RecordRef<trade_info>(elsewhere, elsewhere->serial)); });
  EXPECT_EQ(RowTexts(), expected);
  EXPECT_EQ(Sum(), "17.80");
  EXPECT_TRUE(SameColor(ListColor(), kSavedColor));
  EXPECT_EQ(Current(), basket);
}

TEST_F(SellViewTest, AStoredBasketPagedToTakesTheNextScan)
{
  product_f* apple = records.Product("Apfel", 2.5f);
  basket_f* stored = records.Basket(4242, BasketSaved::kYes);
  trade_info* line = records.Line(stored, apple, 1);
  // No basket is current yet, so paging back lands on the stored one, the only basket there is.
  Locked([&] { view->ShowPrevBasket(); });
  ASSERT_EQ(Current(), stored);
  EXPECT_TRUE(SameColor(ListColor(), kSavedColor));
  // The answer is the basket's own time and not the clock's. This is how the next scan finds its
  // way into the basket on display.
  EXPECT_EQ(view->InitTradeTime(), 4242);

  {
    // The application object sells one more into it.
    BAutolock lock(records.guard.Lock());
    line->trade->number = 2;
    line->state = TRADE_STATE_UPDATE;
    stored->sum = Price(5);
    // Clearing the flag along with the new count is what lets UpdateTrade turn the list back to
    // the modified colour.
    stored->saved = false;
  }
  Locked([&] { view->UpdateTrade(RecordRef<trade_info>(line, line->serial)); });
  EXPECT_TRUE(SameColor(ListColor(), kModifiedColor));
  EXPECT_EQ(Sum(), "5.00");
  EXPECT_EQ(RowTexts().at(0).at(0), "2");
}

TEST_F(SellViewTest, SavingPostsTheBasketAndLetsGoOfIt)
{
  // The sale is two apples in a basket with the time 4242, which makes it easy to tell from the
  // clock's time in the checks below.
  basket_f* basket = ShowAppleSale(2);
  EXPECT_EQ(view->InitTradeTime(), 4242) << "a paged-to basket takes the next scan";

  // Until the answer the sale stays on display as one being stored, and scans go to it.
  const RecordRef<basket_f> held = Locked([&] { return view->HoldForSave(); });
  EXPECT_EQ(held, RecordRef<basket_f>(basket));
  const auto saves = Posted(SAVE_TRADE, 1);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].GetPointer("basket"), basket);
  // The colour may not change to saved before the answer, since the save has not succeeded yet.
  EXPECT_TRUE(SameColor(ListColor(), kModifiedColor));
  EXPECT_EQ(Current(), basket);
  EXPECT_EQ(view->InitTradeTime(), 4242);

  // Stored: the thanks on the welcome page, and the basket let go.
  Locked([&] { view->ShowThanks(); });
  EXPECT_TRUE(SameColor(ListColor(), kSavedColor));
  EXPECT_EQ(Current(), nullptr);
  EXPECT_EQ(Locked([&] { return view->SalePage(); }), WELCOME_VIEW);
  EXPECT_EQ(Locked([&] { return view->StatusPage(); }), TRADE_SUCCESS_VIEW);
  // Without a current basket the time comes from the clock, so the next scan no longer matches
  // 4242.
  EXPECT_EQ(view->InitTradeTime(), int64(kClock)) << "the next sale starts a new basket";
  EXPECT_EQ(RowTexts().size(), 1u) << "the rows stay until the next basket is shown";

  // The list on screen (its page shown again) shows the stored colour below its rows.
  Locked([&] { SaleStack()->SelectView(SELL_VIEW); });
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  const BRect list = Locked([&] { return HeadlessDisplay::ViewFrame(view->SaleList()); });
  // The point is in the middle of the list's width and 10 pixels above its lower edge, well under
  // the single row, so it hits bare background and not a cell.
  const rgb_color below = HeadlessDisplay::Pixel(int32(list.left + list.Width() / 2), int32(list.bottom - 10));
  EXPECT_TRUE(SameColor(below, kSavedColor));

  // With no basket the request still goes out, without a basket, and nothing is held.
  EXPECT_TRUE(Locked([&] { return view->HoldForSave(); }).IsNull());
  // The log keeps the first request, so two are awaited and the second one is looked at.
  const auto again = Posted(SAVE_TRADE, 2);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_FALSE(again[1].HasField("basket"));
}

TEST_F(SellViewTest, UpdateCurrentBasketWithoutABasketShowsANewOne)
{
  product_f* apple = records.Product("Apfel", 2.5f);
  basket_f* basket = records.Basket(4242, BasketSaved::kYes);
  records.Line(basket, apple, 2);
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(basket, basket->serial)); });
  // Aborting lets go of the basket but leaves its record in place, so the update that follows has
  // nothing to redraw and takes the path for a new basket.
  Locked([&] { view->ShowAborted(); });

  // Moving the clock by a minute shows that the title is made at the update: 22:20 at kClock
  // becomes 22:21.
  clock.Set(kClock + 60);
  Locked([&] { view->UpdateCurrentBasket(); });
  EXPECT_TRUE(RowTexts().empty());
  EXPECT_EQ(Date(), "10.1.2008 22:21");
  EXPECT_EQ(Sum(), "0");
  EXPECT_TRUE(SameColor(ListColor(), kModifiedColor));
  // Showing a new basket creates no record. There is no current basket until one is shown or a
  // line is added.
  EXPECT_EQ(Current(), nullptr);
}

TEST_F(SellViewTest, UpdateCurrentBasketRedrawsAfterARemoval)
{
  product_f* apple = records.Product("Apfel", 2.5f);
  product_f* bread = records.Product("Brot", 1.0f);
  basket_f* basket = records.Basket(4242, BasketSaved::kNo);
  trade_info* first = records.Line(basket, apple, 2);
  records.Line(basket, bread, 3);
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(basket, basket->serial)); });
  {
    // What the application object does for REMOVE_TRADE.
    BAutolock lock(records.guard.Lock());
    first->state = TRADE_STATE_REMOVE;
    // The sum must be lowered before the count is set to 0, or the product would be 0 and the
    // removed line would stay in the total. Here 2 × 2.50 = 5.00 goes off, leaving the 3 × 1.00 of
    // the bread.
    basket->sum -= first->trade->prize * first->trade->number;
    first->trade->number = 0;
  }
  Locked([&] { view->UpdateCurrentBasket(); });
  const std::vector<std::vector<std::string>> expected = {{"3", "Brot", "1.00", "3.00"}};
  EXPECT_EQ(RowTexts(), expected);
  EXPECT_EQ(Sum(), "3.00");
}

// DropBasket leaves the view with references to records that no longer exist. Every call below
// must notice this from address and serial together and treat the basket or line as absent,
// without reading through the pointer.
TEST_F(SellViewTest, ABasketDeletedBySaveCountsAsNoBasket)
{
  product_f* apple = records.Product("Apfel", 2.5f);
  basket_f* kept = records.Basket(1000, BasketSaved::kYes);
  records.Line(kept, apple, 1);
  basket_f* doomed = records.Basket(2000, BasketSaved::kNo);
  trade_info* doomedLine = records.Line(doomed, apple, 4);
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(doomed, doomed->serial)); });
  ASSERT_EQ(Current(), doomed);

  // The serials have to be copied now, because they can't be read from the records once these are
  // deleted.
  const uint64 doomedSerial = doomed->serial;
  const uint64 doomedLineSerial = doomedLine->serial;
  records.DropBasket(doomed);  // the pointers on display now dangle

  // The current basket no longer resolves, so the answer is the clock's time and not the 2000 of
  // the deleted basket.
  EXPECT_EQ(view->InitTradeTime(), int64(kClock));
  Locked([&] { view->UpdateTrade(RecordRef<trade_info>(doomedLine, doomedLineSerial)); });
  EXPECT_EQ(RowTexts().at(0).at(0), "4") << "a line no longer held is not read";
  // A line that is gone gets no new row, so the one row from before the deletion remains.
  Locked([&] { view->AddTrade(RecordRef<trade_info>(doomedLine, doomedLineSerial)); });
  EXPECT_EQ(RowTexts().size(), 1u);
  // The request is still posted, just as when no basket was ever shown, but carries no pointer to
  // the deleted one.
  EXPECT_TRUE(Locked([&] { return view->HoldForSave(); }).IsNull());
  const auto saves = Posted(SAVE_TRADE, 1);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_FALSE(saves[0].HasField("basket"));

  view->SetCurrentBasket(RecordRef<basket_f>(doomed, doomedSerial));  // as if paged to just before the save was handled
  Locked([&] { view->UpdateCurrentBasket(); });
  // The update drops the stale reference and shows a new basket, which empties the list and sets
  // the title to the present time.
  EXPECT_EQ(Current(), nullptr);
  EXPECT_TRUE(RowTexts().empty());
  EXPECT_EQ(Date(), "10.1.2008 22:20");

  // The stale reference has to be set again before each paging call, because the call before it
  // has replaced or cleared it.
  view->SetCurrentBasket(RecordRef<basket_f>(doomed, doomedSerial));
  Locked([&] { view->ShowPrevBasket(); });
  EXPECT_EQ(Current(), kept) << "a basket not in the list pages back to the last one";
  view->SetCurrentBasket(RecordRef<basket_f>(doomed, doomedSerial));
  Locked([&] { view->ShowNextBasket(); });
  // Paging forward from a basket that is not in the list ends at no basket, while paging back ends
  // at the last one.
  EXPECT_EQ(Current(), nullptr);
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(doomed, doomedSerial)); });
  EXPECT_EQ(Current(), nullptr);
}

TEST_F(SellViewTest, DigitsTypedWhileTheListIsHiddenReachNothing)
{
  ShowAppleSale(2, Focused::kYes);
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  HeadlessDisplay::TypeText("3");
  // This first digit proves that typed keys do reach the list, so that the silence after the sale
  // is hidden means something.
  ASSERT_EQ(Posted(UPDATE_TRADE, 1).size(), 1u) << "the visible list takes digits";

  // A stored sale returns to the welcome page; "Verkauf" in the menu focuses the screen again.
  Locked([&] {
    view->HoldForSave();
    view->ShowThanks();
    // Giving the focus to the screen must not pass it on to the list while the sale page is
    // hidden, or keys would change a sale that nobody can see.
    view->MakeFocus(true);
    EXPECT_FALSE(view->SaleList()->IsFocus());
  });
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  HeadlessDisplay::TypeText("5");
  HeadlessDisplay::PressKey(B_BACKSPACE);
  // Still only the message for the "3". A focused list would have posted a second one for the "5"
  // and a REMOVE_TRADE for the backspace, and would have lost its row.
  EXPECT_EQ(Posted(UPDATE_TRADE).size(), 1u);
  EXPECT_TRUE(Posted(REMOVE_TRADE).empty());
  EXPECT_EQ(RowTexts().size(), 1u);
}

// The text view among the descendants of view that shows text, or null.
BStringView* FindText(BView* view, const std::string& text)
{
  // The whole text has to match, and views of other kinds are passed over but their children are
  // still searched.
  if (auto* string = dynamic_cast<BStringView*>(view); string && text == string->Text())
    return string;
  // Depth first and in child order, so the first match wins if several views show the same text.
  for (int32 i = 0; i < view->CountChildren(); ++i)
    if (BStringView* found = FindText(view->ChildAt(i), text))
      return found;
  return nullptr;
}

double AreaOf(BRect r)
{
  // A rectangle's edges are inclusive, so its width is one less than the pixels it covers: (0, 0,
  // 9, 9) has width 9 and covers 10 × 10 = 100 pixels.
  return double(r.Width() + 1) * double(r.Height() + 1);
}

// A changed count redraws the line's count and sum cells and the total, counted through the
// headless display; a count that stays as it was redraws nothing.
TEST_F(SellViewTest, ACountChangeRedrawsItsCellsAndTheTotal)
{
  product_f* apple = records.Product("Apfel", 2.5f);
  product_f* bread = records.Product("Brot", 0.3f);
  basket_f* basket = records.Basket(5000, BasketSaved::kNo);
  trade_info* middle = nullptr;
  for (int i = 0; i < 3; ++i) {
    trade_info* line = records.Line(basket, i == 1 ? apple : bread, 1);
    if (i == 1)
      middle = line;
  }
  // The lines are bread, apple, bread, so 0.6 is the share of the two breads and stays fixed while
  // the apple's count changes.
  basket->sum = Price(2.5 + 0.6);
  Locked([&] {
    // The sale page must be the visible one, since a hidden list would draw nothing to count.
    SaleStack()->SelectView(SELL_VIEW);
    view->MakeFocus(true);
    view->ShowBasket(RecordRef<basket_f>(basket, basket->serial));
  });

  struct Case {
    uint32 count;
    bool redraws;
  };
  // The order of the cases matters: the count goes from 1 to 7, is set to 7 again, then goes to 2.
  // The middle case tests the unchanged count only because the first one ran before it.
  for (const Case c : {Case{7, true}, Case{7, false}, Case{2, true}}) {
    // Earlier drawing must be finished before the counters are read, or it would be counted as
    // part of this change.
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
    double changed = 0;
    const uint64 drawnBefore = HeadlessDisplay::DrawnPixels();
    const uint64 composedBefore = HeadlessDisplay::ComposedPixels();
    Locked([&] {
      BAutolock lock(records.guard.Lock());
      middle->trade->number = c.count;
      basket->sum = Price(double(c.count) * 2.5 + 0.6);
      SellListView* list = view->SaleList();
      const BRect row = list->RowRect(1);
      const float countWidth = list->ColumnAt(0)->Width();
      // The sum cell starts after the first three columns, so their widths are added to the row's
      // left edge.
      float sumLeft = row.left;
      for (int32 column = 0; column < 3; ++column)
        sumLeft += list->ColumnAt(column)->Width();
      // Subtracting 1 gives the inclusive right edge, and AreaOf adds it back. A column 113 wide
      // thus counts as 113 pixels per line of the row.
      changed = AreaOf(BRect(row.left, row.top, row.left + countWidth - 1, row.bottom)) +
                AreaOf(BRect(sumLeft, row.top, sumLeft + list->ColumnAt(3)->Width() - 1, row.bottom));
    });
    Locked([&] {
      // The total is found by the text it shows at this moment, and its full bounds count as
      // changed, however few digits differ.
      BStringView* total = FindText(view, view->SumText());
      ASSERT_NE(total, nullptr);
      changed += AreaOf(total->Bounds());
      view->UpdateTrade(RecordRef<trade_info>(middle, middle->serial));
    });
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
    const double drawn = double(HeadlessDisplay::DrawnPixels() - drawnBefore);
    const double composed = double(HeadlessDisplay::ComposedPixels() - composedBefore);
    if (!c.redraws) {
      // Both counters must stand still although UpdateTrade was called and the sum was assigned
      // again, because neither value differs from what is shown.
      EXPECT_EQ(drawn, 0) << "count " << c.count << " again";
      EXPECT_EQ(composed, 0) << "count " << c.count << " again";
      continue;
    }
    // The composed area has to match exactly, so redrawing the name or price cell, or another row,
    // would fail here. The drawn pixels may come to as much as twice that area.
    EXPECT_EQ(composed, changed) << "count " << c.count;
    EXPECT_GE(drawn, changed) << "count " << c.count;
    EXPECT_LE(drawn, 2 * changed) << "count " << c.count;
    const std::vector<std::string> expected = {std::to_string(c.count), "Apfel", "2.50",
                                               c.count == 7 ? "17.50" : "5.00"};
    EXPECT_EQ(RowTexts()[1], expected);
  }
}

}  // namespace
