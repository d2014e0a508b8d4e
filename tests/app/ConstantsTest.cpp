// Tests of the shared constants: distinct message codes, distinct indices within each group, colours.

#include "app/Constants.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/SourceDataDir.h"

namespace {

// The till's own message codes. Two codes alike would route one message as the other.
const uint32 kCodes[] = {
  EDIT_PRODUCT,    ADD_PRODUCT,   SAVE_PRODUCT,   UNVALID_PRODUCT,      PRODUCT_INVOKED, ADD_TRADE,
  NUMBER_MODIFIED, MAIN_MENU_MSG, UPDATE_PRODUCT, BARCODE_ENTERED,      ESCAPE_PRESSED,  MANUAL_ENTER_REQUEST,
  INVALID_PRODUCT, INVALID_REQUEST, SELL_PRODUCT, REMOVE_TRADE,         NEXT_BASKET,     PREV_BASKET,
  SAVE_BASKET,     UPDATE_BASKET, QUIT,           SAVE_TRADE,           UPDATE_TRADE,    TRADE_TIME_EXPIRED,
  BASKET_SAVED,    BASKET_NOT_SAVED, PRODUCT_SAVED, PRODUCT_NOT_SAVED,   EXPORT_FAILED,   LOAD_OLDER_BASKET,
  HISTORY_NOT_READ,
};

std::string Characters(uint32 code)
{
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8)
    text += char((code >> shift) & 0xff);
  return text;
}

TEST(ConstantsTest, MessageCodesAreFourPrintableCharactersBeginningWithAmpersandAndAllDistinct)
{
  std::set<uint32> seen;
  for (uint32 code : kCodes) {
    const std::string text = Characters(code);
    SCOPED_TRACE(text);
    EXPECT_EQ(text[0], '&') << "the platform's codes begin otherwise";
    for (char c : text)
      EXPECT_TRUE(std::isgraph(static_cast<unsigned char>(c))) << int(c);
    EXPECT_TRUE(seen.insert(code).second) << "a code used twice";
  }
  // Every code the header defines is in the list above.
  std::ifstream header(std::filesystem::path(SourceDataDir()).parent_path() / "app" / "Constants.h");
  ASSERT_TRUE(header.good());
  const std::string text((std::istreambuf_iterator<char>(header)), std::istreambuf_iterator<char>());
  size_t defined = 0;
  for (size_t at = text.find("FourCC(\"&"); at != std::string::npos; at = text.find("FourCC(\"&", at + 1))
    ++defined;
  EXPECT_EQ(defined, std::size(kCodes)) << "a message code of app/Constants.h is missing here";
  // None of them is one of the platform's, which the windows handle themselves.
  for (uint32 platform : {B_KEY_DOWN, B_KEY_UP, B_QUIT_REQUESTED})
    EXPECT_EQ(seen.count(platform), 0u) << Characters(platform);
}

// Indices that pick one of several pages, columns, entries or keys: alike, two would be one.
TEST(ConstantsTest, IndicesWithinEachGroupAreDistinct)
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

TEST(ConstantsTest, ColoursHaveAlphaZero)
{
  for (rgb_color colour :
       {kViewColor, kBorderColor, kModifiedColor, kSavedColor, kTradeSuccessColor, kTradeAbortColor})
    EXPECT_EQ(colour.alpha, 0);
}

}  // namespace
