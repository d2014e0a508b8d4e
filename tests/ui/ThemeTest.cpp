// Tests of the screen theme: distinct indices within each group of pages, columns, entries and keys; colours.

#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Indices that pick one of several pages, columns, entries or keys: alike, two would be one.
TEST(ThemeTest, IndicesWithinEachGroupAreDistinct)
{
  struct Group {
    const char* name;
    std::vector<int32> values;
    int32 count;  // the values lie in 0..count-1, or any when 0
  };
  const Group groups[] = {
    {"main window pages", {STACK_PRODUCT_VIEW, STACK_SELL_VIEW, STACK_MAIN_VIEW}, 3},
    {"sales screen pages", {WELCOME_VIEW, SELL_VIEW}, 2},
    {"status messages", {STATUS_VIEW, TRADE_SUCCESS_VIEW, TRADE_ABORT_VIEW}, 3},
    {"main menu actions", {MAIN_MENU_PRODUCTS, MAIN_MENU_SELL, MAIN_MENU_EXIT}, 0},
    {"sale list columns",
     {sale_list::NUMBER_COLUMN, sale_list::NAME_COLUMN, sale_list::PRIZE_COLUMN, sale_list::SUM_COLUMN},
     4},
    {"product table columns",
     {product_table::NAME_COLUMN, product_table::PRIZE_COLUMN, product_table::SUPPLIES_COLUMN},
     3},
    {"sales keys", {REMOVE_TRADE_KEY, PREV_BASKET_KEY, NEXT_BASKET_KEY, SAVE_BASKET_KEY}, 0},
  };
  for (const Group& group : groups) {
    SCOPED_TRACE(group.name);
    std::set<int32> distinct(group.values.begin(), group.values.end());
    EXPECT_EQ(distinct.size(), group.values.size());
    if (group.count > 0) {
      EXPECT_GE(*distinct.begin(), 0);
      EXPECT_LT(*distinct.rbegin(), group.count);
    }
  }
}

TEST(ThemeTest, ColoursHaveAlphaZero)
{
  for (rgb_color colour :
       {kViewColor, kBorderColor, kModifiedColor, kSavedColor, kTradeSuccessColor, kTradeAbortColor})
    EXPECT_EQ(colour.alpha, 0);
}

}  // namespace
