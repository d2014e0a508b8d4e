// Tests of strings: numbers appended in fixed formats, chained appends, null texts and editing.

#include <gtest/gtest.h>

#include <functional>

#include "kit/support/String.h"

namespace {

// Checks how BString appends, compares and edits text. The number formats come from a table: each
// row pairs a function that appends one value with the text expected from it, and one loop runs
// them all. The other tests call the string directly, also with null pointers and with positions
// and lengths beyond the text.
struct NumberCase {
  const char* what;
  std::function<void(BString&)> append;
  const char* expected;
};

// Prices become text through these appends; the formats are fixed.
TEST(BStringTest, AppendsNumbersInFixedFormats)
{
  // 1.005f is stored as slightly less than 1.005 and so gives 1.00, while 19.999f carries over
  // into 20.00.
  const NumberCase cases[] = {
    {"float 2.5", [](BString& s) { s << 2.5f; }, "2.50"},
    {"float -0.5", [](BString& s) { s << -0.5f; }, "-0.50"},
    {"float 0", [](BString& s) { s << 0.0f; }, "0.00"},
    {"float rounds to two places", [](BString& s) { s << 1.005f; }, "1.00"},
    {"float 19.999", [](BString& s) { s << 19.999f; }, "20.00"},
    {"float large", [](BString& s) { s << 123456.78f; }, "123456.78"},
    {"int", [](BString& s) { s << 42; }, "42"},
    {"negative int", [](BString& s) { s << -7; }, "-7"},
    {"long", [](BString& s) { s << 1700000000L; }, "1700000000"},
    {"negative long", [](BString& s) { s << -1700000000L; }, "-1700000000"},
    {"unsigned long", [](BString& s) { s << 4000000000UL; }, "4000000000"},
    {"int8 as int", [](BString& s) { s << int(int8(-3)); }, "-3"},
  };
  for (const NumberCase& c : cases) {
    // The text in front shows that a number is added to what is there and does not replace it.
    BString text("x=");
    c.append(text);
    EXPECT_EQ(text, BString("x=") + c.expected) << c.what;
  }
}

TEST(BStringTest, ChainedAppendsKeepOrder)
{
  BString line;
  line << "Summe: " << 3 << " x " << 1.5f << " = " << 4.5f;
  EXPECT_STREQ(line.String(), "Summe: 3 x 1.50 = 4.50");
}

TEST(BStringTest, NullTextIsEmpty)
{
  BString text(nullptr);
  EXPECT_TRUE(text.IsEmpty());
  text << static_cast<const char*>(nullptr);
  EXPECT_EQ(text.Length(), 0);
  EXPECT_TRUE(text == nullptr);
}

TEST(BStringTest, EditingStaysInsideTheText)
{
  BString text("Produkt");
  EXPECT_EQ(text.ByteAt(-1), '\0');
  EXPECT_EQ(text.ByteAt(100), '\0');
  // Only three characters follow from index 4, so the length of 100 takes just "ukt".
  text.Remove(4, 100);
  EXPECT_STREQ(text.String(), "Prod");
  // A length beyond the end neither pads nor changes the text.
  text.Truncate(10);
  EXPECT_STREQ(text.String(), "Prod");
  BString part;
  text.CopyInto(part, 1, 2);
  EXPECT_STREQ(part.String(), "ro");
  EXPECT_EQ(text.FindFirst("od"), 2);
  EXPECT_EQ(text.FindFirst("x"), -1);
  // Only the sign counts: c sorts before d whatever the case.
  EXPECT_EQ(BString("ABC").ICompare("abd") < 0, true);
  EXPECT_EQ(BString("abc").ICompare("ABC"), 0);
}

}  // namespace
