// Whole-till test of the screen during a long start-up: the band saying how far the load is, then the sales screen.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

#include "app/StartupProgress.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Font.h"
#include "kit/interface/Window.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/SameColor.h"
#include "tests/support/TextInk.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WholeTill.h"
#include "ui/DayEndView.h"
#include "ui/MainWindow.h"
#include "ui/StartupProgressWindow.h"
#include "ui/Theme.h"

namespace {

using kit::HeadlessDisplay;
using namespace std::chrono_literals;

StartupProgressWindow* ProgressScreen()
{
  for (BWindow* window : HeadlessDisplay::WindowsFrontToBack())
    if (auto* screen = dynamic_cast<StartupProgressWindow*>(window))
      return screen;
  return nullptr;
}

// What the screen showed while the products had been read and the sale lines not yet.
struct Seen {
  bool screen = false;
  std::string text;
  bool barToThere = false;    // filled just short of the percentage
  bool emptyBeyond = false;   // and not just past it
  int32 ink = 0;              // of the line
  GlyphCount glyphs;          // of the line expected
};

struct LoadCase {
  const char* name;
  bigtime_t perClockRead;  // how far start-up's clock moves each time it is read
  bool shown;
};

// A case is listed by its name.
void PrintTo(const LoadCase& c, std::ostream* os)
{
  *os << c.name;
}

class StartupScreenTest : public ::testing::TestWithParam<LoadCase> {};

// 600 products and 400 sale lines: once the products are read, 60 % of the load is done. Made
// long through start-up's clock, the whole screen says so in the day's end band, line and bar;
// a quick load shows nothing. Either way the sales screen follows and the band is gone.
TEST_P(StartupScreenTest, ALongLoadShowsHowFarItIsUntilTheSalesScreen)
{
  kit::HeadlessDisplayScope display{1024, 768};
  WholeTillDirectory dir;
  ASSERT_TRUE(ExecSql(dir.DatabaseFile(),
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                      "INSERT INTO products (name, barcode, prize, supplies, valid, insertdate) "
                      "SELECT 'Ware ' || i, 'B' || i, 1.5, 10, 1, 1100000000 FROM n;"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                      "INSERT INTO trades (productid, prize, date, number) "
                      "SELECT 1 + i % 600, 1.5, 1134946800 + 60 * i, 1 FROM n;"));
  StartupOptions options;
  options.programDirectory = dir.Path();
  bigtime_t now = 0;
  options.loadClock = [&now] { return now += GetParam().perClockRead; };
  Seen seen;
  options.statementHooks.after = [&seen](const char* sql, int) {
    if (!std::string(sql).starts_with("SELECT max(date) FROM trades"))
      return;
    StartupProgressWindow* screen = nullptr;
    const std::string expected = std::string(kLoadProgressText) + " 60 %";
    seen.screen = WaitUntil(
      [&] {
        screen = ProgressScreen();
        if (screen == nullptr || !screen->Lock())
          return false;
        seen.text = screen->Band()->Text().String();
        screen->Unlock();
        return seen.text == expected;
      },
      GetParam().shown ? 30s : 0s);
    if (!seen.screen || !HeadlessDisplay::WaitForIdle())
      return;
    screen->Lock();
    const BRect band = screen->Band()->Frame();
    screen->Unlock();
    const float left = band.left + 42;
    const float right = band.right - 42;
    const auto bar = [&](double share) {
      return HeadlessDisplay::Pixel(int32(left + (right - left) * share), int32(band.bottom - 40 - 18));
    };
    seen.barToThere = SameColor(bar(0.55), kTradeSuccessColor);
    seen.emptyBeyond = SameColor(bar(0.65), kViewColor);
    seen.ink = InkPixels(BRect(band.left + 2, band.top + 2, band.right - 2, band.top + 80), kViewColor, 40);
    seen.glyphs = GlyphPixels(BFont(be_plain_font), expected, FONT_SIZE);
  };
  WholeTill till(std::move(options));

  EXPECT_EQ(seen.screen, GetParam().shown) << seen.text;
  if (GetParam().shown) {
    EXPECT_TRUE(seen.barToThere);
    EXPECT_TRUE(seen.emptyBeyond);
    EXPECT_GE(seen.ink, seen.glyphs.strong);
    EXPECT_LE(seen.ink, seen.glyphs.any);
  }
  EXPECT_TRUE(WaitUntil([] { return ProgressScreen() == nullptr; })) << "the band goes with the load";
  EXPECT_EQ(HeadlessDisplay::ActiveWindow(), static_cast<BWindow*>(till.Window()));
  EXPECT_EQ(till.Page(), STACK_SELL_VIEW);
}

INSTANTIATE_TEST_SUITE_P(Loads, StartupScreenTest,
                         ::testing::Values(LoadCase{"Long", 600000, true}, LoadCase{"Quick", 1000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
