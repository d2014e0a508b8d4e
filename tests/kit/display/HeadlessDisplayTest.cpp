// Tests of the headless display: screen size, window frames on whole pixels, snapshots, first frames.

#include "kit/display/HeadlessDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kit/display/Display.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/Screen.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "kit/translation/TranslationUtils.h"
#include "tests/support/Watchdog.h"

namespace {

using kit::HeadlessDisplay;

// Starts a headless display of a chosen size for each test and reads the composed screen back
// through HeadlessDisplay's static calls. ColouredWindow builds a window filled with one colour,
// so that content, border and desktop can be told apart by their pixels. After showing or hiding a
// window a test waits for WaitForIdle before it looks at the result. The display lives as long as
// its scope object, so a test closes its windows before that object goes.
BWindow* ColouredWindow(BRect frame, window_look look, rgb_color colour)
{
  auto* window = new BWindow(frame, "Fenster", look, B_NORMAL_WINDOW_FEEL, 0);
  auto* view = new BView(window->Bounds(), "fill", B_FOLLOW_ALL_SIDES, 0);
  view->SetViewColor(colour);
  window->AddChild(view);
  return window;
}

// Quit has to be called with the window locked. It deletes the window, so no Unlock follows and
// the caller's pointer must not be used again.
void Close(BWindow* window)
{
  window->Lock();
  window->Quit();
}

TEST(HeadlessDisplay, ScreenHasTheChosenSizeAndADefaultWithoutDisplay)
{
  {
    // The inner block ends the display's life, so the same test can then ask what is seen without
    // one.
    kit::HeadlessDisplayScope display(800, 600);
    EXPECT_TRUE(HeadlessDisplay::IsRunning());
    EXPECT_TRUE(BScreen(B_MAIN_SCREEN_ID).IsValid());
    // The frame's right and bottom are the last pixels, not the size: 800 by 600 ends at (799,
    // 599).
    EXPECT_EQ(BScreen(B_MAIN_SCREEN_ID).Frame(), BRect(0, 0, 799, 599));
    EXPECT_FALSE(kit::Display::Current()->HasAudio()) << "the headless display plays nothing";
  }
  EXPECT_FALSE(HeadlessDisplay::IsRunning());
  EXPECT_FALSE(BScreen(B_MAIN_SCREEN_ID).IsValid());
  EXPECT_EQ(BScreen(B_MAIN_SCREEN_ID).Frame(), BRect(0, 0, 1023, 767));
}

TEST(HeadlessDisplay, ContentFrameIsTheWindowsFrameAndBordersLieOutside)
{
  kit::HeadlessDisplayScope display(400, 300);
  Watchdog watchdog(std::chrono::seconds(30), "window looks");
  const rgb_color green = make_color(20, 200, 0);
  BWindow* titled = ColouredWindow(BRect(50, 60, 149, 139), B_TITLED_WINDOW_LOOK, green);
  BWindow* bare = ColouredWindow(BRect(250, 60, 349, 139), B_NO_BORDER_WINDOW_LOOK, green);
  titled->Show();
  bare->Show();
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());

  EXPECT_EQ(HeadlessDisplay::WindowFrame(titled), BRect(50, 60, 149, 139));
  // The count is of pixels that differ from the colour, so 0 means the whole content, 100 by 80
  // pixels, is green.
  EXPECT_EQ(HeadlessDisplay::CountPixelsNot(BRect(50, 60, 149, 139), green), 0);
  EXPECT_NE(HeadlessDisplay::Pixel(49, 100), green) << "the titled window's border";
  // Pixel (10, 10) lies clear of both windows and stands for the desktop; (100, 50) is ten rows
  // above the content's top edge.
  EXPECT_NE(HeadlessDisplay::Pixel(100, 50), HeadlessDisplay::Pixel(10, 10)) << "its title tab above the content";
  EXPECT_EQ(HeadlessDisplay::Pixel(249, 100), HeadlessDisplay::Pixel(10, 10)) << "no border: desktop right beside it";
  EXPECT_EQ(HeadlessDisplay::CountPixelsNot(BRect(250, 60, 349, 139), green), 0);

  bare->Hide();
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  EXPECT_EQ(HeadlessDisplay::CountPixelsNot(BRect(250, 60, 349, 139), HeadlessDisplay::Pixel(10, 10)), 0)
    << "a hidden window leaves the desktop";
  Close(titled);
  Close(bare);
}

TEST(HeadlessDisplay, FractionalWindowPositionsLandOnWholePixels)
{
  kit::HeadlessDisplayScope display(1024, 768);
  Watchdog watchdog(std::chrono::seconds(30), "fractional frame");
  // The manual-entry window's place on a 1024 × 768 screen: (261.5, 333.5), 500 × 100.
  BWindow* window = ColouredWindow(BRect(0, 0, 500, 100), B_NO_BORDER_WINDOW_LOOK, make_color(240, 0, 0));
  window->MoveTo(261.5, 333.5);
  auto* marker = new BView(BRect(10, 10, 19, 19), "marker", B_FOLLOW_NONE, 0);
  marker->SetViewColor(0, 0, 255);
  window->ChildAt(0)->AddChild(marker);
  window->Show();
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  // The view belongs to the window, so its frame is asked for under the window's lock.
  window->Lock();
  // The marker's left edge works out at 261.5 + 10 = 271.5. The test leaves the rounding to the
  // display and demands that the reported frame and the drawn pixels agree.
  const BRect onScreen = HeadlessDisplay::ViewFrame(marker);
  window->Unlock();
  EXPECT_EQ(HeadlessDisplay::CountPixelsNot(onScreen, make_color(0, 0, 255)), 0);
  // With the count above, the pixels just outside pin the left and right edges: a marker drawn one
  // column too wide would fail here.
  EXPECT_NE(HeadlessDisplay::Pixel(int32(onScreen.left) - 1, int32(onScreen.top)), make_color(0, 0, 255));
  EXPECT_NE(HeadlessDisplay::Pixel(int32(onScreen.right) + 1, int32(onScreen.top)), make_color(0, 0, 255));
  Close(window);
}

TEST(HeadlessDisplay, SnapshotIsAReadablePNGOfTheScreen)
{
  kit::HeadlessDisplayScope display(120, 80);
  Watchdog watchdog(std::chrono::seconds(30), "snapshot");
  BWindow* window = ColouredWindow(BRect(0, 0, 59, 79), B_NO_BORDER_WINDOW_LOOK, make_color(250, 150, 0));
  window->Show();
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  const std::string path = ::testing::TempDir() + "headless_snapshot.png";
  ASSERT_TRUE(HeadlessDisplay::SavePNG(path.c_str()));
  // The caller owns the loaded bitmap, hence the unique_ptr.
  std::unique_ptr<BBitmap> loaded(BTranslationUtils::GetBitmapFile(path.c_str()));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Bounds(), BRect(0, 0, 119, 79));
  // The window's colour (250, 150, 0) is fa, 96, 00 in hex, below a full alpha byte.
  EXPECT_EQ(loaded->PixelAt(10, 10), 0xfffa9600u);
  // Column 100 is right of the window, which ends at 59, so this compares the desktop in the file
  // with the live screen.
  const rgb_color expected = HeadlessDisplay::Pixel(100, 10);
  EXPECT_EQ(loaded->PixelAt(100, 10),
            0xff000000u | (uint32(expected.red) << 16) | (uint32(expected.green) << 8) | expected.blue);
  std::remove(path.c_str());
  Close(window);
}

}  // namespace

namespace {

// The screen shows nothing before a window has drawn a frame of its own; the first frame it
// shows is that window's, with no pixel of the bare desktop, as the screen then looks.
TEST(HeadlessDisplay, TheFirstFrameShownIsAWindowsOwn)
{
  kit::HeadlessDisplayScope display(320, 200);
  Watchdog watchdog(std::chrono::seconds(30), "first frame");
  const rgb_color green = make_color(20, 200, 0);
  // Taken before any window exists, so it is the desktop's own pixel.
  const uint32 desktop = HeadlessDisplay::Pixels().at(0);
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  EXPECT_TRUE(HeadlessDisplay::FirstShownFrame().empty()) << "the bare desktop is never shown";

  BWindow* window = ColouredWindow(BRect(0, 0, 319, 199), B_NO_BORDER_WINDOW_LOOK, green);
  window->Show();
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  const std::vector<uint32> first = HeadlessDisplay::FirstShownFrame();
  ASSERT_EQ(first.size(), size_t(320 * 200));
  // The frame's pixels are compared with a zero top byte: (20, 200, 0) becomes 0x0014c800.
  const uint32 greenPixel = (uint32(green.red) << 16) | (uint32(green.green) << 8) | green.blue;
  EXPECT_EQ(std::count(first.begin(), first.end(), greenPixel), 320 * 200);
  EXPECT_EQ(std::count(first.begin(), first.end(), desktop), 0);
  EXPECT_EQ(first, HeadlessDisplay::Pixels());
  Close(window);
}

// Draws a bitmap whose pixels change every `period` pixels along each row.
class PatternView : public BView {
public:
  // IntegerWidth is the distance between the edges, so a frame from 0 to 319 needs 319 + 1 = 320
  // columns.
  PatternView(BRect frame, int32 period) : BView(frame, "pattern", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
    fBitmap(frame.IntegerWidth() + 1, frame.IntegerHeight() + 1)
  {
    // The unsigned product may wrap, which is well defined, and the remainder fits the low 24 bits
    // below the alpha byte. The row's term gives each row other colours even where x / period
    // stays 0.
    for (int32 y = 0; y < fBitmap.Height(); y++)
      for (int32 x = 0; x < fBitmap.Width(); x++)
        fBitmap.SetPixel(x, y, 0xff000000u | uint32((x / period) * 2654435761u + uint32(y) * 40503u) % 0xffffffu);
  }
  void Draw(BRect) override { DrawBitmap(&fBitmap, BPoint(0, 0)); }

private:
  BBitmap fBitmap;
};

// The first frame comes back pixel for pixel whatever it shows: long runs of one colour, short
// ones, or a new colour at every pixel.
TEST(HeadlessDisplay, TheFirstFrameComesBackWhole)
{
  for (int32 period : {1, 2, 7, 400}) {
    SCOPED_TRACE("a new colour every " + std::to_string(period) + " pixels");
    kit::HeadlessDisplayScope display(320, 200);
    Watchdog watchdog(std::chrono::seconds(30), "first frame whole");
    auto* window = new BWindow(BRect(0, 0, 319, 199), "Fenster", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    window->AddChild(new PatternView(window->Bounds(), period));
    window->Show();
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
    std::vector<uint32> shown = HeadlessDisplay::Pixels();
    // The top byte is cleared so that the comparison is of colours alone.
    for (uint32& pixel : shown)
      pixel &= 0xffffffu;
    const std::vector<uint32> first = HeadlessDisplay::FirstShownFrame();
    ASSERT_EQ(first.size(), shown.size());
    EXPECT_TRUE(first == shown);
    // Guards against a pattern too plain to prove anything. With period 400 a row of 320 pixels is
    // one colour, which leaves 200 colours for 200 rows, hence the lower bound.
    EXPECT_GT(std::set<uint32>(first.begin(), first.end()).size(), period == 400 ? 100u : 1000u);
    Close(window);
  }
}

}  // namespace
