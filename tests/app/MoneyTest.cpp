// Amounts in whole cents: reading prices as typed and from doubles, the text, and sums that a
// float could not hold.

#include "app/Money.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

// Runs amounts into Money through FromCents, FromDouble or ParsePrice and checks what comes out of
// Cents, Text or the operators against fixed tables. Because an amount is an int64 count of cents,
// expected values are exact and compared without a tolerance. Most table loops use EXPECT and
// print the failing input, so one bad case does not hide the next.
TEST(MoneyTest, TextHasTwoDecimalsAfterAPointAndASignOnlyWhenNegative)
{
  struct Case {
    int64 cents;
    const char* text;
  };
  // -1 must give "-0.01": its whole part is 0, so the sign cannot come from dividing by 100.
  // INT64_MIN has no positive counterpart in int64, so negating it before formatting would
  // overflow.
  const Case cases[] = {
    {0, "0.00"},           {1, "0.01"},         {10, "0.10"},         {129, "1.29"},
    {-1, "-0.01"},         {-305, "-3.05"},     {13107201, "131072.01"}, {99999999, "999999.99"},
    {Money::kMaxPriceCents, "99999999.99"}, {Money::kMaxPriceCents * 99, "9899999999.01"},
    {INT64_MIN, "-92233720368547758.08"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Money::FromCents(c.cents).Text(), c.text) << c.cents;
}

TEST(MoneyTest, ADoubleBecomesTheNearestCent)
{
  struct Case {
    double value;
    int64 cents;
  };
  // Halves round away from zero: 0.125 is exactly 12.5 cents and gives 13, and -0.125 gives -13.
  // Finite values beyond the int64 range stop at its ends.
  const Case cases[] = {
    {0.1 + 0.2, 30},       {1.29, 129},          {1.005, 100},  // 1.005 is a little below
    {0.125, 13},           {-0.125, -13},        {2.5, 250},   {99999999.99, Money::kMaxPriceCents},
    {131072.01, 13107201}, {999999.99, 99999999}, {-3.05, -305}, {1e300, INT64_MAX},
    {-1e300, INT64_MIN},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Money::FromDouble(c.value).Cents(), c.cents) << c.value;
  // Unlike the huge but finite 1e300, NaN and infinity become a zero amount.
  EXPECT_EQ(Money::FromDouble(std::numeric_limits<double>::quiet_NaN()), Money());
  EXPECT_EQ(Money::FromDouble(std::numeric_limits<double>::infinity()), Money());
}

TEST(MoneyTest, EveryPriceSurvivesTheWayThroughADouble)
{
  // What the FLOAT column and the message's double give back is the price itself, over the
  // whole range the till takes (a stride that meets every cent digit and every magnitude).
  for (int64 cents = 0; cents <= Money::kMaxPriceCents; cents += 999'983) {
    const Money price = Money::FromCents(cents);
    ASSERT_EQ(Money::FromDouble(price.ToDouble()), price) << cents;
    ASSERT_EQ(Money::FromDouble(std::stod(price.Text().String())), price) << cents;
  }
  // The stride ends at 9999830000 cents, short of kMaxPriceCents (9999999999), so the top price
  // needs its own check.
  const Money top = Money::FromCents(Money::kMaxPriceCents);
  EXPECT_EQ(Money::FromDouble(top.ToDouble()), top);
}

TEST(MoneyTest, PricesAreReadAsTypedToTheCent)
{
  struct Case {
    const char* text;
    std::optional<int64> cents;
  };
  // Comma and point both separate, with at most two decimals after them; a single one counts
  // tenths, so "1,5" is 150. "100000000" is 10000000000 cents, one above the limit, and is refused
  // rather than clamped.
  const Case cases[] = {
    {"1,29", 129},
    {"1.29", 129},
    {"1,5", 150},
    {"7", 700},
    {",5", 50},
    {"7.", 700},
    {"0", 0},
    {"0,01", 1},
    {"00012,30", 1230},
    {"131072,01", 13107201},
    {"999999,99", 99999999},
    {"200000,01", 20000001},
    {"99999999,99", Money::kMaxPriceCents},
    {"100000000", std::nullopt},
    {"99999999,991", std::nullopt},
    {"1,234", std::nullopt},
    {"1.2.3", std::nullopt},
    {"1,2,3", std::nullopt},
    {"-1", std::nullopt},
    {"+1", std::nullopt},
    {"1e5", std::nullopt},
    {"1E5", std::nullopt},
    {"0x10", std::nullopt},
    {" 1", std::nullopt},
    {"1 ", std::nullopt},
    {"", std::nullopt},
    {",", std::nullopt},
    {"1.000,00", std::nullopt},
    {"99999999999999999999999", std::nullopt},
    {"inf", std::nullopt},
    {"nan", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Money> price = Money::ParsePrice(c.text);
    // Stops on a mismatch, so c.cents surely has a value when it is dereferenced below.
    ASSERT_EQ(price.has_value(), c.cents.has_value()) << c.text;
    if (price) {
      EXPECT_EQ(price->Cents(), *c.cents) << c.text;
    }
  }
}

TEST(MoneyTest, SumsAndProductsAreExact)
{
  const Money cent = Money::FromCents(1);
  Money day;
  for (int i = 0; i < 10000; ++i)
    day += cent;
  EXPECT_EQ(day.Text(), "100.00");

  EXPECT_EQ((Money::FromCents(10) + Money::FromCents(20)).Text(), "0.30");
  EXPECT_EQ((Money::FromCents(99999999) * 99).Text(), "98999999.01");
  EXPECT_EQ((99 * Money::FromCents(999999)).Text(), "989999.01");
  // The products pass kMaxPriceCents on the way: that limit binds typed prices, not arithmetic.
  EXPECT_EQ((Money::FromCents(Money::kMaxPriceCents) * 99 - Money::FromCents(Money::kMaxPriceCents) * 98).Text(),
            "99999999.99");
  // At this size neighbouring floats lie 1024 apart, so a float count of cents would lose the
  // difference of 1.
  Money total = Money::FromCents(9899999901);
  total -= Money::FromCents(9899999900);
  EXPECT_EQ(total, cent);
  EXPECT_LT(Money::FromCents(-1), Money());
  EXPECT_GT(Money::FromCents(13107201), Money::FromCents(13107200));
}

}  // namespace
