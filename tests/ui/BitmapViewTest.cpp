// Tests of the picture view: its size, a missing picture, drawing and its place in a layout.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "kit/translation/PNGWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/Watchdog.h"
#include "ui/BitmapView.h"
#include "ui/Layout.h"

using namespace std::chrono_literals;

namespace {

// Checks a picture view against PNG files written on the fly, first through its size and
// attributes and then by reading pixels back from a headless display. A four-colour pattern with a
// transparent last column makes a shifted or cropped drawing show up in single pixels. One fixture
// writes a 64 × 32 picture before each test, a parameterised one builds an unusable path per case,
// and the screen fixture adds a window with a green background. Screen tests attach their views
// first, then show the window and let it settle before they read pixels.
constexpr rgb_color kRed = {230, 10, 10, 255};
constexpr rgb_color kBlue = {10, 10, 230, 255};
constexpr rgb_color kWhite = {255, 255, 255, 255};
constexpr rgb_color kBlack = {0, 0, 0, 255};
constexpr rgb_color kGreen = {20, 200, 0, 255};
constexpr rgb_color kYellow = {250, 240, 0, 255};
constexpr rgb_color kMagenta = {200, 0, 200, 255};

// Writes a PNG of width × height whose pixels come from colourAt; alpha 0 stays transparent.
bool WritePNG(const std::string& path, int width, int height, const std::function<rgb_color(int, int)>& colourAt)
{
  std::vector<uint32> pixels;
  // Rows are the outer loop, so pixel (x, y) lands at index y × width + x.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const rgb_color c = colourAt(x, y);
      // Alpha goes into the top byte, then red, green and blue, so kRed becomes 0xFFE60A0A. The
      // casts come before the shifts because 255 << 24 does not fit a signed int.
      pixels.push_back(uint32(c.alpha) << 24 | uint32(c.red) << 16 | uint32(c.green) << 8 | c.blue);
    }
  return kit::WritePNG(path.c_str(), pixels.data(), width, height, true);
}

// Four quadrants, red, blue, white and black from the top left, with a transparent last column.
rgb_color Quadrants(int x, int y, int width, int height)
{
  // Tested before the quadrants, so the right-hand ones lose a column: at width 64, blue and black
  // cover x 32 to 62 and x 63 is clear.
  if (x == width - 1)
    return make_color(0, 0, 0, 0);
  // Integer halves: 64 × 32 and 65 × 33 both split at x 32 and y 16.
  const bool right = x >= width / 2;
  const bool bottom = y >= height / 2;
  return bottom ? (right ? kBlack : kWhite) : (right ? kBlue : kRed);
}

// The width and height the view asks a layout for.
std::pair<float, float> PreferredSize(BitmapView& view)
{
  float width = 0;
  float height = 0;
  view.GetPreferredSize(&width, &height);
  return {width, height};
}

class BitmapViewTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    picture = files.File("picture.png");
    ASSERT_TRUE(WritePNG(picture, 64, 32, [](int x, int y) { return Quadrants(x, y, 64, 32); }));
  }

  TempDir files;
  std::string picture;
};

TEST_F(BitmapViewTest, TakesThePicturesSize)
{
  BitmapView view(picture.c_str());
  EXPECT_TRUE(view.HasPicture());
  // Bounds name the last pixel, not the count, so 64 × 32 pixels give a width of 63 and a height
  // of 31.
  EXPECT_EQ(view.Bounds(), BRect(0, 0, 63, 31));
  EXPECT_EQ(view.Frame(), BRect(0, 0, 63, 31));
  EXPECT_EQ(PreferredSize(view), std::make_pair(63.0f, 31.0f));
  // Resized by a layout, it still prefers the picture's size.
  view.ResizeTo(200, 100);
  EXPECT_EQ(PreferredSize(view), std::make_pair(63.0f, 31.0f));

  EXPECT_STREQ(view.Name(), "picture");
  EXPECT_EQ(view.ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
  EXPECT_EQ(view.Flags(), uint32(B_WILL_DRAW));
}

struct BadFile {
  const char* what;
  // Runs inside the test body, because the directory it puts the file in does not exist yet when
  // the cases are listed.
  std::function<std::string(const TempDir&)> make;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadFile;
// failures then show the case's name instead of its bytes.
void PrintTo(const BadFile& c, std::ostream* out)
{
  *out << c.what;
}

class BitmapViewBadFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(BitmapViewBadFileTest, StaysTenByTenAndPrefersItsCurrentSize)
{
  TempDir files;
  const std::string path = GetParam().make(files);
  BitmapView view(path.c_str());
  EXPECT_FALSE(view.HasPicture());
  EXPECT_EQ(view.Bounds(), BRect(0, 0, 10, 10));
  EXPECT_EQ(PreferredSize(view), std::make_pair(10.0f, 10.0f));
  // With no picture to fix it, the preferred size follows the current one; a view with a picture
  // keeps asking for 63 × 31 after a resize.
  view.ResizeTo(40, 25);
  EXPECT_EQ(PreferredSize(view), std::make_pair(40.0f, 25.0f));
}

// The last argument makes each case's name part of the test name, so names must be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
  Files, BitmapViewBadFileTest,
  ::testing::Values(BadFile{"missing", [](const TempDir& d) { return d.File("pictures/none.png"); }},
                    BadFile{"garbage", [](const TempDir& d) { return d.WriteFile("bad.png", "no picture"); }},
                    BadFile{"empty", [](const TempDir& d) { return d.WriteFile("empty.png", ""); }},
                    BadFile{"directory", [](const TempDir& d) { return d.MakeDir("dir.png"); }},
                    BadFile{"emptyPath", [](const TempDir&) { return std::string(); }}),
  [](const auto& info) { return std::string(info.param.what); });

// --- On the screen ---------------------------------------------------------------------------

class BitmapViewScreenTest : public BitmapViewTest {
protected:
  void SetUp() override
  {
    BitmapViewTest::SetUp();
    // Borderless and placed at 0, 0, so window, background and screen coordinates agree and pixels
    // can be read at view positions.
    window = new BWindow(BRect(0, 0, 639, 479), "pictures", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    background = new BView(window->Bounds(), "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    background->SetViewColor(kGreen);
    window->AddChild(background);
  }
  void TearDown() override
  {
    // Quit is called with the window locked and takes the attached views along, which is why the
    // tests delete none of them.
    window->Lock();
    window->Quit();
  }

  void ShowAndSettle()
  {
    window->Show();
    ASSERT_TRUE(kit::HeadlessDisplay::WaitForIdle());
  }

  // Members live from before SetUp until after TearDown, so the display is there when the window
  // opens and still there when it quits. The watchdog is declared first and so also covers the
  // start and end of the display.
  Watchdog watchdog{30s, "picture view screen test"};
  kit::HeadlessDisplayScope display{640, 480};
  BWindow* window = nullptr;
  BView* background = nullptr;
};

TEST_F(BitmapViewScreenTest, DrawsThePictureAtTheViewsOrigin)
{
  auto* view = new BitmapView(picture.c_str());
  // Yellow and magenta occur neither in the picture nor in the parent, so a pixel's colour tells
  // who painted it.
  view->SetViewColor(kYellow);
  view->MoveTo(30, 40);
  background->AddChild(view);
  auto* missing = new BitmapView(files.File("missing.png").c_str());
  missing->SetViewColor(kMagenta);
  missing->MoveTo(200, 40);
  background->AddChild(missing);
  ShowAndSettle();

  using kit::HeadlessDisplay;
  // Picture pixel (x, y) belongs at screen (30 + x, 40 + y). The probes sit on both sides of the
  // splits: column 31 is still red, column 32 is blue, and column 62 is the last opaque one.
  EXPECT_EQ(HeadlessDisplay::Pixel(30, 40), kRed);
  EXPECT_EQ(HeadlessDisplay::Pixel(30 + 31, 40 + 15), kRed);
  EXPECT_EQ(HeadlessDisplay::Pixel(30 + 32, 40), kBlue);
  EXPECT_EQ(HeadlessDisplay::Pixel(30 + 62, 40 + 15), kBlue);
  EXPECT_EQ(HeadlessDisplay::Pixel(30, 40 + 16), kWhite);
  EXPECT_EQ(HeadlessDisplay::Pixel(30 + 31, 40 + 31), kWhite);
  EXPECT_EQ(HeadlessDisplay::Pixel(30 + 32, 40 + 31), kBlack);
  // The transparent column lets the view colour through.
  EXPECT_EQ(HeadlessDisplay::Pixel(30 + 63, 40 + 5), kYellow);
  // Around the picture: the parent.
  EXPECT_EQ(HeadlessDisplay::Pixel(29, 40), kGreen);
  EXPECT_EQ(HeadlessDisplay::Pixel(30, 39), kGreen);
  // The view ends at x 93 and y 71; these are the first pixels past its right and lower edges.
  EXPECT_EQ(HeadlessDisplay::Pixel(30 + 64, 40), kGreen);
  EXPECT_EQ(HeadlessDisplay::Pixel(30, 40 + 32), kGreen);

  // The view without a picture shows only its view colour, over 11 × 11 pixels.
  EXPECT_EQ(HeadlessDisplay::CountPixelsNot(BRect(200, 40, 210, 50), kMagenta), 0);
  EXPECT_EQ(HeadlessDisplay::Pixel(211, 40), kGreen);
  EXPECT_EQ(HeadlessDisplay::Pixel(200, 51), kGreen);
}

TEST_F(BitmapViewScreenTest, SitsInTheMiddleOfItsCellInALayout)
{
  // 65 × 33 pixels: bounds width 64 and height 32, so the centred position is whole.
  const std::string small = files.File("small.png");
  ASSERT_TRUE(WritePNG(small, 65, 33, [](int x, int y) { return Quadrants(x, y, 65, 33); }));
  auto* row = new Layout(BRect(0, 100, 600, 200), "row", B_FOLLOW_ALL_SIDES);
  row->SetAlignment(HORIZONTAL);
  row->SetViewColor(kGreen);
  auto* left = new BitmapView(small.c_str());
  auto* right = new BitmapView(small.c_str());
  // Weights 1, 4 and 1 divide the row's width of 600 into 100, 400 and 100. The height of 100
  // leaves (100 − 32) / 2 = 34 above each picture.
  row->AddView(left, 1, true);
  row->AddSpacer(4);
  row->AddView(right, 1, true);
  background->AddChild(row);

  // Cells 100, 400, 100 wide; x = (100 − 64) / 2 = 18 in the first, 518 in the last; y = 34.
  EXPECT_EQ(left->Frame(), BRect(18, 34, 82, 66));
  EXPECT_EQ(right->Frame(), BRect(518, 34, 582, 66));
  // The frames are checked before this call, so the layout has to place its views without the
  // window being shown.
  ShowAndSettle();
  using kit::HeadlessDisplay;
  // The row starts at screen y 100, so frame top 34 is read at 134 and frame bottom 66 at 166.
  // Column x + 63 is the last opaque one, since column 64 is transparent.
  for (int x : {18, 518}) {
    EXPECT_EQ(HeadlessDisplay::Pixel(x, 134), kRed) << x;
    EXPECT_EQ(HeadlessDisplay::Pixel(x + 63, 134), kBlue) << x;
    EXPECT_EQ(HeadlessDisplay::Pixel(x + 63, 166), kBlack) << x;
    EXPECT_EQ(HeadlessDisplay::Pixel(x - 1, 134), kGreen) << x;
    EXPECT_EQ(HeadlessDisplay::Pixel(x, 133), kGreen) << x;
  }
}

}  // namespace
