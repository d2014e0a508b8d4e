#include "app/Constants.h"

#include <gtest/gtest.h>

namespace {

TEST(ConstantsTest, MessageCodesAreTheirFourCharactersReadBigEndian)
{
  struct Code {
    uint32 constant;
    const char* characters;
    uint32 value;
  };
  const Code codes[] = {
    {EDIT_PRODUCT, "&edp", 0x26656470},       {ADD_PRODUCT, "&adp", 0x26616470},
    {SAVE_PRODUCT, "&spr", 0x26737072},       {UNVALID_PRODUCT, "&unv", 0x26756E76},
    {PRODUCT_INVOKED, "&piv", 0x26706976},    {ADD_TRADE, "&adt", 0x26616474},
    {NUMBER_MODIFIED, "&nmf", 0x266E6D66},    {MAIN_MENU_MSG, "&MMM", 0x264D4D4D},
    {UPDATE_PRODUCT, "&upr", 0x26757072},     {BARCODE_ENTERED, "&bms", 0x26626D73},
    {ESCAPE_PRESSED, "&esc", 0x26657363},     {MANUAL_ENTER_REQUEST, "&mer", 0x266D6572},
    {INVALID_PRODUCT, "&f9d", 0x26663964},    {INVALID_REQUEST, "&inr", 0x26696E72},
    {SELL_PRODUCT, "&sep", 0x26736570},       {REMOVE_TRADE, "&rtr", 0x26727472},
    {NEXT_BASKET, "&nba", 0x266E6261},        {PREV_BASKET, "&pba", 0x26706261},
    {SAVE_BASKET, "&sba", 0x26736261},        {UPDATE_BASKET, "&uba", 0x26756261},
    {QUIT, "&qui", 0x26717569},               {SAVE_TRADE, "&str", 0x26737472},
    {UPDATE_TRADE, "&upt", 0x26757074},       {TRADE_TIME_EXPIRED, "&tte", 0x26747465},
    {LOAD_OLDER_BASKET, "&olb", 0x266F6C62},  {HISTORY_NOT_READ, "&hnr", 0x26686E72},
  };
  for (size_t i = 0; i < std::size(codes); i++) {
    const Code& code = codes[i];
    SCOPED_TRACE(code.characters);
    EXPECT_EQ(code.constant, code.value);
    uint32 fromCharacters = 0;
    for (int c = 0; c < 4; c++)
      fromCharacters = (fromCharacters << 8) | static_cast<unsigned char>(code.characters[c]);
    EXPECT_EQ(code.constant, fromCharacters);
    for (size_t j = 0; j < i; j++)
      EXPECT_NE(code.constant, codes[j].constant) << "same code as " << codes[j].characters;
  }
  static_assert(SELL_PRODUCT == 0x26736570);
  static_assert(QUIT == 0x26717569);
}

TEST(ConstantsTest, KeysPagesAndMenuActions)
{
  EXPECT_EQ(PRE_POST_FIX, 92);
  EXPECT_EQ(REMOVE_TRADE_KEY, 8);
  EXPECT_EQ(PREV_BASKET_KEY, 28);
  EXPECT_EQ(NEXT_BASKET_KEY, 29);
  EXPECT_EQ(SAVE_BASKET_KEY, 32);

  EXPECT_EQ(STACK_PRODUCT_VIEW, 0);
  EXPECT_EQ(STACK_SELL_VIEW, 1);
  EXPECT_EQ(STACK_MAIN_VIEW, 2);
  EXPECT_EQ(WELCOME_VIEW, 0);
  EXPECT_EQ(SELL_VIEW, 1);
  EXPECT_EQ(STATUS_VIEW, 0);
  EXPECT_EQ(TRADE_SUCCESS_VIEW, 1);
  EXPECT_EQ(TRADE_ABORT_VIEW, 2);

  EXPECT_EQ(MAIN_MENU_PRODUCTS, 1);
  EXPECT_EQ(MAIN_MENU_SELL, 2);
  EXPECT_EQ(MAIN_MENU_EXIT, 3);

  EXPECT_EQ(sale_list::NUMBER_COLUMN, 0);
  EXPECT_EQ(sale_list::NAME_COLUMN, 1);
  EXPECT_EQ(sale_list::PRIZE_COLUMN, 2);
  EXPECT_EQ(sale_list::SUM_COLUMN, 3);
  EXPECT_EQ(product_table::NAME_COLUMN, 0);
  EXPECT_EQ(product_table::PRIZE_COLUMN, 1);
  EXPECT_EQ(product_table::SUPPLIES_COLUMN, 2);

  EXPECT_EQ(kTimerTime, 5000000);
  EXPECT_EQ(FONT_SIZE, 30.0f);
  EXPECT_EQ(FONT_SIZE_BIG, 60.0f);
}

TEST(ConstantsTest, ColoursHaveAlphaZero)
{
  struct Colour {
    rgb_color constant;
    uint8 red, green, blue;
  };
  const Colour colours[] = {
    {kViewColor, 20, 200, 0},       {kBorderColor, 20, 180, 0},       {kModifiedColor, 200, 200, 0},
    {kSavedColor, 120, 200, 0},     {kTradeSuccessColor, 250, 150, 0}, {kTradeAbortColor, 240, 0, 0},
  };
  for (const Colour& c : colours) {
    EXPECT_EQ(c.constant.red, c.red);
    EXPECT_EQ(c.constant.green, c.green);
    EXPECT_EQ(c.constant.blue, c.blue);
    EXPECT_EQ(c.constant.alpha, 0);
  }
}

TEST(ConstantsTest, ScreenTexts)
{
  EXPECT_STREQ(kScanString, "Bitte Produkt einscannen.");
  EXPECT_STREQ(kSuccessString, "Vielen Dank fuer Ihren Kauf.");
  EXPECT_STREQ(kAbortString, "Handel wurde abgebrochen.");
  EXPECT_STREQ(kIntroString, "Verkauf vom ");
  EXPECT_STREQ(kSumString, "Summe = ");
}

}  // namespace
