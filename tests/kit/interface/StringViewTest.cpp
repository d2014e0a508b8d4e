// Tests of string views: size, alignment, clipping, shrinking to fit and colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kit/interface/StringView.h"
#include "tests/support/ControlWindow.h"
#include "tests/support/TextInk.h"

namespace {

// Checks string views by their font's measures and by the pixels they leave on the headless
// display. The window tests put views on a panel filled with kGreen, so each pixel of another
// colour counts as text. Add prepares a view before the window is shown; after that the screen is
// scanned and compared with the view's frame. The shrinking tests also ask the view for the font
// and text it drew with and measure those again on their own.
constexpr rgb_color kGreen = {20, 200, 0, 255};

struct SizeCase {
  const char* text;
  float size;
};

// GoogleTest finds this function by the argument's type and uses it to print the case when a test
// fails.
void PrintTo(const SizeCase& c, std::ostream* out)
{
  *out << "\"" << c.text << "\" at " << c.size;
}

class StringViewSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(StringViewSizeTest, PreferredSizeComesFromTheFont)
{
  const SizeCase& c = GetParam();
  // The frame is far smaller than the texts, so a preferred size taken from the frame instead of
  // the font would fail.
  BStringView view(BRect(0, 0, 10, 10), "SS", c.text);
  BFont font;
  font.SetSize(c.size);
  view.SetFont(&font);
  float width = 0, height = 0;
  view.GetPreferredSize(&width, &height);
  font_height fh;
  font.GetHeight(&fh);
  EXPECT_FLOAT_EQ(width, font.StringWidth(c.text));
  // The height is rounded up to whole pixels, while the width is compared as the font gives it.
  EXPECT_FLOAT_EQ(height, std::ceil(fh.ascent + fh.descent + fh.leading));
  view.ResizeToPreferred();
  EXPECT_FLOAT_EQ(view.Bounds().Height(), height);
}

// The empty text must still get the full line height, since the height depends on the font alone.
INSTANTIATE_TEST_SUITE_P(Cases, StringViewSizeTest,
                         ::testing::Values(SizeCase{"Bitte Produkt einscannen.", 30},
                                           SizeCase{"Vielen Dank fuer Ihren Kauf.", 60}, SizeCase{"Summe = ", 12},
                                           SizeCase{"", 30}));

// Where the text's pixels are: the box around everything that is not the background.
struct Ink {
  // The box starts inside out, so the first pixel found sets all four edges. Without any ink it
  // stays that way, so look at count before using the edges.
  float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
  int32 count = 0;
};

Ink InkIn(BRect area, rgb_color background)
{
  Ink ink;
  // Both edges of the area are scanned, as a BRect includes them.
  for (int32 y = int32(area.top); y <= int32(area.bottom); ++y)
    for (int32 x = int32(area.left); x <= int32(area.right); ++x)
      if (!(kit::HeadlessDisplay::Pixel(x, y) == background)) {
        // Any difference from the background counts, so the blended pixels at a glyph's edge widen
        // the box too.
        ink.left = std::min(ink.left, float(x));
        ink.right = std::max(ink.right, float(x));
        ink.top = std::min(ink.top, float(y));
        ink.bottom = std::max(ink.bottom, float(y));
        ++ink.count;
      }
  return ink;
}

class StringViewTest : public ControlWindowTest {
protected:
  void SetUp() override
  {
    // The panel fills the window and gives the views their background; it has to be attached
    // before Add puts views into it.
    panel = new BView(window->Bounds(), "panel", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    panel->SetViewColor(kGreen);
    window->AddChild(panel);
  }

  // Sets the font and alignment before attaching the view. The panel owns the view afterwards, so
  // tests only borrow the pointer.
  BStringView* Add(BRect frame, const char* text, alignment align, float size = 20)
  {
    auto* view = new BStringView(frame, "SuS", text);
    BFont font;
    font.SetSize(size);
    view->SetFont(&font);
    view->SetAlignment(align);
    panel->AddChild(view);
    return view;
  }

  BView* panel;
};

TEST_F(StringViewTest, TextIsAlignedInsideItsFrame)
{
  BStringView* left = Add(BRect(20, 10, 319, 59), "Summe", B_ALIGN_LEFT);
  BStringView* right = Add(BRect(20, 80, 319, 129), "Summe", B_ALIGN_RIGHT);
  BStringView* centre = Add(BRect(20, 150, 319, 199), "Summe", B_ALIGN_CENTER);
  ShowWindow();

  for (BStringView* view : {left, right, centre}) {
    const BRect frame = ScreenFrame(view);
    // A negative inset grows the frame by 8 pixels on each side. The frames are 20 rows apart, so
    // one view's ring does not reach into the next view.
    const Ink around = InkIn(frame.InsetByCopy(-8, -8), kGreen);
    const Ink inside = InkIn(frame, kGreen);
    ASSERT_GT(inside.count, 30);
    EXPECT_EQ(around.count, inside.count) << "nothing is drawn outside the frame";
    const float middle = (frame.top + frame.bottom) / 2;
    // Ink on both sides of the middle row is a loose test of centring, as the glyphs differ in
    // height.
    EXPECT_LT(inside.top, middle);
    EXPECT_GT(inside.bottom, middle) << "vertically centred";
    if (view == left) {
      EXPECT_LE(inside.left, frame.left + 3);
    } else if (view == right) {
      EXPECT_GE(inside.right, frame.right - 3) << "right-aligned text ends at the right edge";
      // The ink has to leave the left 100 pixels empty, which rules out text that merely fills the
      // frame.
      EXPECT_GT(inside.left, frame.left + 100);
    } else {
      // The tolerance leaves room for the empty space beside the first and last glyph.
      EXPECT_NEAR((inside.left + inside.right) / 2, (frame.left + frame.right) / 2, 3);
    }
  }
}

TEST_F(StringViewTest, LongTextIsClippedToTheFrame)
{
  // The frame is 60 pixels wide, much too narrow for this text at size 30.
  BStringView* view = Add(BRect(20, 10, 79, 59), "Vielen Dank fuer Ihren Kauf.", B_ALIGN_LEFT, 30);
  ShowWindow();
  const BRect frame = ScreenFrame(view);
  // Scans the 200 columns right of the frame, where the rest of the text would go if it were not
  // clipped.
  EXPECT_EQ(InkIn(BRect(frame.right + 1, frame.top, frame.right + 200, frame.bottom), kGreen).count, 0);
  EXPECT_GT(InkIn(frame, kGreen).count, 30);
}

// Told to shrink, a text too wide or too tall for its view is drawn whole in the largest size
// that fits, aligned as usual; a text that fits keeps the view's size; the view's font stays.
TEST_F(StringViewTest, ATextTooLargeForItsViewIsShrunkToFitWhole)
{
  struct FitCase {
    const char* text;
    BRect frame;
    alignment align;
    float size;
    bool shrinks;
  };
  // The first two texts are too wide at size 60 and the third is too tall for its 20 rows. The
  // last one fits its 340 by 80 pixels and must keep its size.
  const FitCase cases[] = {
    {"989999.01", BRect(20, 10, 139, 79), B_ALIGN_RIGHT, 60, true},
    {"Willkommen im Dorfladen am Markt", BRect(20, 90, 359, 129), B_ALIGN_CENTER, 60, true},
    {"Summe = ", BRect(20, 140, 359, 159), B_ALIGN_LEFT, 60, true},  // too tall
    {"12.50", BRect(20, 170, 359, 249), B_ALIGN_RIGHT, 60, false},
  };
  std::vector<BStringView*> views;
  for (const FitCase& c : cases) {
    views.push_back(Add(c.frame, c.text, c.align, c.size));
    views.back()->SetTextFit(TextFit::kShrink);
  }
  ShowWindow();
  for (size_t i = 0; i < views.size(); ++i) {
    const FitCase& c = cases[i];
    SCOPED_TRACE(c.text);
    BFont drawn;
    WithLock([&] {
      // DrawnFont is the font after shrinking, whereas GetFont returns the one that was set. Both
      // are read under the window's lock.
      drawn = views[i]->DrawnFont();
      BFont own;
      views[i]->GetFont(&own);
      EXPECT_EQ(own.Size(), c.size) << "the view's font stays as set";
    });
    // A frame from 20 to 139 holds 120 pixels, one more than Width() says.
    const float room = c.frame.Width() + 1;
    if (c.shrinks) {
      EXPECT_LT(drawn.Size(), c.size);
      BFont larger(drawn);
      // One size larger must no longer fit in at least one direction; otherwise the view shrank
      // too far.
      larger.SetSize(drawn.Size() + 1);
      EXPECT_FALSE(TextFits(larger, c.text, room, c.frame.Height() + 1)) << "the largest size that fits";
    } else {
      EXPECT_EQ(drawn.Size(), c.size);
    }
    EXPECT_LE(drawn.StringWidth(c.text), room);
    const BRect frame = ScreenFrame(views[i]);
    const GlyphCount glyphs = GlyphPixels(drawn, c.text);
    // Too little ink means that glyphs were cut, too much that something else was drawn, so the
    // count is held between two bounds.
    const int32 inside = InkPixels(frame, kGreen);
    EXPECT_GE(inside, glyphs.strong) << "every glyph is there";
    EXPECT_LE(inside, glyphs.any);
    EXPECT_EQ(InkPixels(frame.InsetByCopy(-8, -8), kGreen), inside) << "nothing outside the view";
  }
}

// A text too long even at the smallest readable size is drawn at that size, truncated with
// "…", inside the view; a label wider than the view it sits in is measured in that view.
TEST_F(StringViewTest, ShrinkingStopsAtAReadableSizeAndTruncatesTheRest)
{
  const char* longText = "Bio-Vollkornbrot mit Sonnenblumenkernen und Leinsamen, 750 g, vom Baecker am Markt";
  BStringView* tooLong = Add(BRect(20, 10, 219, 59), longText, B_ALIGN_LEFT, 30);
  tooLong->SetTextFit(TextFit::kShrink);
  // 300 wide in a cell of 200: the text fits the view but not the cell.
  auto* cell = new BView(BRect(20, 100, 219, 159), "cell", B_FOLLOW_NONE, B_WILL_DRAW);
  cell->SetViewColor(kGreen);
  panel->AddChild(cell);
  // In its parent's coordinates the view reaches 50 pixels beyond the cell on either side, so only
  // 200 of its 300 pixels can show.
  auto* wide = new BStringView(BRect(-50, 0, 249, 59), "wide", "Dorfladen am Marktplatz");
  BFont font;
  font.SetSize(30);
  wide->SetFont(&font);
  wide->SetAlignment(B_ALIGN_CENTER);
  wide->SetTextFit(TextFit::kShrink);
  cell->AddChild(wide);
  ShowWindow();

  BFont drawn, drawnWide;
  BString shown;
  WithLock([&] {
    drawn = tooLong->DrawnFont();
    shown = tooLong->DrawnText();
    drawnWide = wide->DrawnFont();
    EXPECT_STREQ(wide->DrawnText().String(), "Dorfladen am Marktplatz") << "shrunk, not shortened";
  });
  // The size must be exactly the lower limit: smaller would be unreadable, and larger would mean
  // the text was cut too early.
  EXPECT_EQ(drawn.Size(), kSmallestFittingSize);
  font_height fh;
  drawn.GetHeight(&fh);
  EXPECT_GE(std::ceil(fh.ascent + fh.descent), 12) << "glyphs about 12 pixels high";
  const std::string text = shown.String();
  // Stops the test here if the text is shorter than three bytes, because the subtraction below
  // would wrap around.
  ASSERT_GE(text.size(), 3u);
  // These three bytes are the ellipsis in UTF-8.
  EXPECT_EQ(text.substr(text.size() - 3), "\xe2\x80\xa6") << text;
  // Searching backwards from position 0 finds a match only at the start, so this checks the
  // beginning of the text.
  EXPECT_EQ(text.rfind("Bio-Vollkornbrot", 0), 0u) << text;
  EXPECT_LE(drawn.StringWidth(text.c_str()), 200);
  const BRect frame = ScreenFrame(tooLong);
  const GlyphCount glyphs = GlyphPixels(drawn, text);
  EXPECT_GE(InkPixels(frame, kGreen), glyphs.strong) << "the shortened text is drawn whole";
  EXPECT_EQ(InkPixels(frame.InsetByCopy(-8, -8), kGreen), InkPixels(frame, kGreen));

  // The limit is the cell's width of 200, not the view's own 300.
  EXPECT_LE(drawnWide.StringWidth("Dorfladen am Marktplatz"), 200) << "measured in the cell";
  const BRect cellFrame = ScreenFrame(cell);
  const GlyphCount wideGlyphs = GlyphPixels(drawnWide, "Dorfladen am Marktplatz");
  EXPECT_GE(InkPixels(cellFrame, kGreen), wideGlyphs.strong) << "no glyph cut by the cell";
}

TEST_F(StringViewTest, TextHasTheHighColourOnTheParentsBackground)
{
  BStringView* view = Add(BRect(20, 10, 319, 79), "Handel wurde abgebrochen.", B_ALIGN_LEFT, 30);
  view->SetHighColor(make_color(240, 0, 0));
  ShowWindow();
  const BRect frame = ScreenFrame(view);
  // The sample lies in the top right corner, beyond the end of the left-aligned text.
  EXPECT_EQ(kit::HeadlessDisplay::Pixel(int32(frame.right) - 1, int32(frame.top) + 1), kGreen)
    << "the view stands on its parent's colour";
  // Only pixels in the pure colour are counted. Blended glyph edges are left out, so the threshold
  // is low.
  int32 red = 0;
  for (int32 y = int32(frame.top); y <= int32(frame.bottom); ++y)
    for (int32 x = int32(frame.left); x <= int32(frame.right); ++x)
      if (kit::HeadlessDisplay::Pixel(x, y) == make_color(240, 0, 0))
        ++red;
  EXPECT_GT(red, 50);
}

TEST_F(StringViewTest, SetTextRedraws)
{
  BStringView* view = Add(BRect(20, 10, 319, 59), "0", B_ALIGN_RIGHT);
  ShowWindow();
  const BRect frame = ScreenFrame(view);
  const int32 before = InkIn(frame, kGreen).count;
  WithLock([&] {
    view->SetText("12.50");
    // The new text can be read at once, but its pixels are certain only after Idle().
    EXPECT_STREQ(view->Text(), "12.50");
  });
  ASSERT_TRUE(Idle());
  const Ink after = InkIn(frame, kGreen);
  EXPECT_GT(after.count, before * 2);
  // The longer text must still end at the right edge, so the redraw has kept the alignment.
  EXPECT_GE(after.right, frame.right - 3);
}

}  // namespace
