// Tests of the day's end band: hidden until told, then its line and bar following the progress.

#include "ui/DayEndView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/DayEndProgress.h"
#include "app/MessageCodes.h"
#include "kit/app/Message.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Font.h"
#include "tests/support/ControlWindow.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/SameColor.h"
#include "tests/support/TextInk.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowLocker.h"
#include "ui/Theme.h"

using kit::HeadlessDisplay;
using namespace std::chrono_literals;

namespace {

constexpr rgb_color kScreenColor = make_color(255, 255, 255, 0);

// A white screen of 1024 × 768 with the band over it, as the main window holds it.
class DayEndViewTest : public ::testing::Test {
protected:
  DayEndViewTest()
  {
    window = new RecordingWindow(BRect(0, 0, 1023, 767), log);
    auto* screen = new BView(window->Bounds(), "screen", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    screen->SetViewColor(kScreenColor);
    window->AddChild(screen);
    view = new DayEndView(window->Bounds());
    window->AddChild(view);
    window->Show();
    EXPECT_TRUE(HeadlessDisplay::WaitForIdle());
  }
  ~DayEndViewTest() override
  {
    window->Lock();
    window->Quit();
  }

  void Tell(const char* text, int32 percent)
  {
    BMessage message(DAY_END_PROGRESS);
    message.AddString("text", text);
    message.AddInt32("percent", percent);
    Locked(window, [&] { view->Update(&message); });
    EXPECT_TRUE(HeadlessDisplay::WaitForIdle());
  }
  void Over()
  {
    BMessage message(DAY_END_PROGRESS);
    message.AddBool("done", true);
    Locked(window, [&] { view->Update(&message); });
    EXPECT_TRUE(HeadlessDisplay::WaitForIdle());
  }

  // The band's frame on the screen, and a pixel in the middle of its bar at `share` of its width.
  BRect Band()
  {
    return Locked(window, [&] { return view->Frame(); });
  }
  rgb_color BarAt(double share)
  {
    const BRect band = Band();
    const float left = band.left + 42;
    const float right = band.right - 42;
    return HeadlessDisplay::Pixel(int32(left + (right - left) * share), int32(band.bottom - 40 - 18));
  }
  // Ink of the text line: the top half of the band, less its frame.
  int32 TextInk()
  {
    const BRect band = Band();
    return InkPixels(BRect(band.left + 2, band.top + 2, band.right - 2, band.top + 80), kViewColor, 40);
  }

  kit::HeadlessDisplayScope display{1024, 768};
  Watchdog watchdog{30s, "day's end view test"};
  std::shared_ptr<MessageLog> log = std::make_shared<MessageLog>();
  RecordingWindow* window;
  DayEndView* view;
};

TEST_F(DayEndViewTest, HiddenUntilTold)
{
  const BRect band = Band();
  EXPECT_TRUE(SameColor(HeadlessDisplay::Pixel(int32(band.left + 100), int32(band.top + 40)), kScreenColor));
  EXPECT_TRUE(SameColor(BarAt(0.1), kScreenColor));
}

// The line says what runs and how far; the bar is filled to the same share and no further; once
// over, the band goes and the screen under it is back.
TEST_F(DayEndViewTest, TheLineAndTheBarFollowTheProgress)
{
  Tell(kBackupProgressText, 30);
  EXPECT_EQ(Locked(window, [&] { return std::string(view->Text().String()); }), "Sicherung … 30 %");
  BFont font(be_plain_font);
  const int32 backupInk = TextInk();
  const GlyphCount glyphs = GlyphPixels(font, "Sicherung … 30 %", FONT_SIZE);
  EXPECT_GE(backupInk, glyphs.strong);
  EXPECT_LE(backupInk, glyphs.any);
  EXPECT_TRUE(SameColor(BarAt(0.25), kTradeSuccessColor));
  EXPECT_TRUE(SameColor(BarAt(0.35), kViewColor));

  Tell(kExportProgressText, 45);
  EXPECT_EQ(Locked(window, [&] { return std::string(view->Text().String()); }), "Tabellen werden geschrieben … 45 %");
  const GlyphCount longer = GlyphPixels(font, "Tabellen werden geschrieben … 45 %", FONT_SIZE);
  EXPECT_GE(TextInk(), longer.strong);
  EXPECT_LE(TextInk(), longer.any);
  EXPECT_TRUE(SameColor(BarAt(0.40), kTradeSuccessColor));
  EXPECT_TRUE(SameColor(BarAt(0.50), kViewColor));

  Over();
  EXPECT_TRUE(SameColor(BarAt(0.40), kScreenColor));
  const BRect band = Band();
  EXPECT_EQ(InkPixels(BRect(band.left, band.top, band.right, band.bottom), kScreenColor), 0);
}

}  // namespace
