// Tests of fonts: the default font, sizes, bold, fallback and truncation on whole characters.

#include "kit/interface/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "kit/display/FontEngine.h"
#include "kit/support/String.h"

namespace {

// Measures and shortens text with BFont directly, without a window, and looks up which font files
// are behind the default faces. Most width checks compare one measured width with another, so they
// don't depend on exact glyph sizes. The file checks need DejaVu Sans Condensed, plain and bold,
// on the machine. Truncation runs once per row of a table, and a separate test covers text that
// fits, multi-byte letters and a width too small for anything.
TEST(Font, DefaultFontIsDejaVuSansCondensedTwelve)
{
  BFont font;
  EXPECT_STREQ(font.Family(), "DejaVu Sans Condensed");
  EXPECT_EQ(font.Size(), 12);
  EXPECT_EQ(font.Face(), B_REGULAR_FACE);
  EXPECT_EQ(BFont(be_plain_font), font);
  EXPECT_TRUE(be_bold_font->IsBold());
  // Only the file name is compared, so the directory may differ. The plain name ends in ".ttf"
  // right after "Condensed", so the bold file can't match it.
  EXPECT_NE(kit::fonts::FileFor(kit::fonts::KeyFor(kDefaultFontFamily, false, 12)).find("DejaVuSansCondensed.ttf"),
            std::string::npos);
  EXPECT_NE(kit::fonts::FileFor(kit::fonts::KeyFor(kDefaultFontFamily, true, 12)).find("DejaVuSansCondensed-Bold.ttf"),
            std::string::npos);
}

// The display looks for the default faces on a thread of its own while the program starts and
// may already measure text: the same files come out, plain and bold apart.
TEST(Font, DefaultFacesAreFoundBesideTextInUse)
{
  // Two searches can overlap each other as well as the measuring on this thread.
  std::thread first(kit::fonts::FindDefaultFaces);
  std::thread second(kit::fonts::FindDefaultFaces);
  const float plainMeanwhile = BFont(be_plain_font).StringWidth("Kasse 12,50");
  const float boldMeanwhile = BFont(be_bold_font).StringWidth("Kasse 12,50");
  // Both must be joined before they leave scope, since destroying a joinable std::thread ends the
  // program.
  first.join();
  second.join();
  // If both fonts had got the same face, the widths would be equal.
  EXPECT_GT(boldMeanwhile, plainMeanwhile);
  EXPECT_NE(kit::fonts::FileFor(kit::fonts::KeyFor(kDefaultFontFamily, true, 12)).find("DejaVuSansCondensed-Bold.ttf"),
            std::string::npos);
}

TEST(Font, SizeInPointsIsPixels)
{
  BFont font;
  font.SetSize(30);
  font_height height;
  font.GetHeight(&height);
  // DejaVu Sans (either cut): about 0.93 em above the baseline and 0.24 below.
  EXPECT_NEAR(height.ascent, 28, 2);
  EXPECT_NEAR(height.descent, 7, 2);
  EXPECT_GE(height.leading, 0);

  // Measured at size 30. If it were 150, the check at size 60 would accept 300 plus or minus 9.
  const float small = font.StringWidth("Vielen Dank");
  font.SetSize(60);
  // Glyph advances are rounded to whole pixels per size, so twice the size is only about twice as wide.
  EXPECT_NEAR(font.StringWidth("Vielen Dank"), 2 * small, 0.03f * 2 * small);
  EXPECT_EQ(font.StringWidth(""), 0);
  EXPECT_EQ(font.StringWidth("Dank", 0), 0);
  // The length limits measuring to the first four letters; the two-byte "ö" lies beyond them.
  EXPECT_FLOAT_EQ(font.StringWidth("Dankeschön", 4), font.StringWidth("Dank"));
}

TEST(Font, BoldIsWider)
{
  BFont plain(be_plain_font), bold(be_bold_font);
  plain.SetSize(20);
  bold.SetSize(20);
  EXPECT_GT(bold.StringWidth("Produkt Uebersicht"), plain.StringWidth("Produkt Uebersicht"));
}

TEST(Font, UnknownFamilyFallsBackToASansFont)
{
  BFont font;
  font.SetFamilyAndStyle("No Such Family At All", "Regular");
  font.SetSize(20);
  EXPECT_GT(font.StringWidth("Summe"), 20);
}

struct TruncateCase {
  const char* name;
  uint32 mode;
  const char* text;
  // Text that must survive at the start of the result, or at its end for B_TRUNCATE_BEGINNING.
  const char* expected;
};

// GoogleTest finds this overload through the type's namespace and prints the row's name instead of
// its raw bytes.
void PrintTo(const TruncateCase& c, std::ostream* out)
{
  *out << c.name;
}

const TruncateCase kTruncate[] = {
  {"end", B_TRUNCATE_END, "Computer ausschalten", "Compu"},
  {"beginning", B_TRUNCATE_BEGINNING, "Computer ausschalten", "alten"},
  {"middle", B_TRUNCATE_MIDDLE, "Computer ausschalten", "Co"},
  {"smart_cuts_the_end", B_TRUNCATE_SMART, "Computer ausschalten", "Compu"},
  {"unknown_mode_cuts_the_end", 77, "Computer ausschalten", "Compu"},
};

class Truncate : public ::testing::TestWithParam<TruncateCase> {};

TEST_P(Truncate, CutsWhereAskedAndFits)
{
  const TruncateCase& c = GetParam();
  BFont font;
  font.SetSize(20);
  // Room for seven letters of the text, but the ellipsis takes part of it, so the table expects
  // only five to survive at a single cut.
  const float width = font.StringWidth("Compute");
  BString text(c.text);
  font.TruncateString(&text, c.mode, width);
  EXPECT_LE(font.StringWidth(text.String()), width);
  // These three bytes are the ellipsis in UTF-8.
  EXPECT_NE(text.Std().find("\xe2\x80\xa6"), std::string::npos) << text.String();
  const std::string expected = c.expected;
  if (c.mode == B_TRUNCATE_BEGINNING)
    EXPECT_EQ(text.Std().substr(text.Std().size() - expected.size()), expected) << text.String();
  else
    EXPECT_EQ(text.Std().substr(0, expected.size()), expected) << text.String();
}

// The row names become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, Truncate, ::testing::ValuesIn(kTruncate),
                         [](const ::testing::TestParamInfo<TruncateCase>& info) { return std::string(info.param.name); });

TEST(Font, TruncateLeavesFittingTextAloneAndNeverSplitsACharacter)
{
  BFont font;
  BString fits("Preis");
  font.TruncateString(&fits, B_TRUNCATE_END, 500);
  EXPECT_STREQ(fits.String(), "Preis");

  // Nine umlauts of two bytes each, cut to the width of three.
  BString umlauts("\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc");
  font.TruncateString(&umlauts, B_TRUNCATE_END, font.StringWidth("\xc3\xa4\xc3\xb6\xc3\xbc"));
  const std::string& cut = umlauts.Std();
  ASSERT_GE(cut.size(), 3u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "\xe2\x80\xa6");
  // Without the three ellipsis bytes an even count must remain: two letters give 7 - 3 = 4, while
  // a split third letter would give 8 - 3 = 5.
  EXPECT_EQ((cut.size() - 3) % 2, 0u) << "whole two-byte letters only";

  BString nothing("Summe");
  font.TruncateString(&nothing, B_TRUNCATE_END, 1);
  EXPECT_STREQ(nothing.String(), "") << "not even the ellipsis fits";
}

}  // namespace
