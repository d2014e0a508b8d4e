// Whole-till test of damage found after start-up: the German alert with what to do, and the till selling on.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/Backup.h"
#include "app/DamageCheck.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Alert.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TextInk.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WholeTill.h"
#include "tests/support/WindowLocker.h"
#include "ui/MainWindow.h"

namespace {

using kit::HeadlessDisplay;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kLines = 3000;

// A page of the oldest sales turns to garbage on a failing disk, which leaves the file's time as
// it was: the start-up backup finds the database as its newest (good) copy holds it and copies
// nothing, and only the check after start-up can find the damage. It says so in German, with the
// copy to restore; the till sells on, and "Computer ausschalten" still goes to its end.
TEST(DamageFoundTest, TheCheckAfterStartUpShowsItAndTheTillSellsOn)
{
  kit::HeadlessDisplayScope display{1024, 768};
  WholeTillDirectory dir({{1, "Apfel", "4001", 2.5, 10000}});
  const std::string database = dir.DatabaseFile();
  ASSERT_TRUE(ExecSql(database, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                  std::to_string(kLines - 1) +
                                  ") INSERT INTO trades (productid, prize, date, number) "
                                  "SELECT 1, 2.5, 1134946800 + 60 * i, 1 FROM n;"));
  std::string good;
  {
    Backup lastDayEnd(database, Backup::DefaultDirectory(database));
    ASSERT_TRUE(Succeeded(lastDayEnd.TakeNow(), &good));
  }
  struct stat copied {};
  ASSERT_EQ(stat(good.c_str(), &copied), 0);
  ASSERT_TRUE(DamageLeafPage(database, "trades", 0, false));
  const timespec times[2] = {{0, UTIME_OMIT}, {copied.st_mtim.tv_sec - 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, database.c_str(), times, 0), 0);

  // Start-up reads the newest sales only, far from the damaged page.
  WholeTill till(dir.Path(), 90s, 500);
  BAlert* alert = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (alert = dynamic_cast<BAlert*>(HeadlessDisplay::ActiveWindow())) != nullptr; }));
  till.Idle();
  {
    BMessenger messenger(alert);
    WindowLocker lock(messenger, alert);
    ASSERT_TRUE(lock.IsLocked());
    const std::string text = alert->TextView()->Text();
    EXPECT_TRUE(text.starts_with(std::string(kDamageFoundText) + "die Datenbank ist beschädigt (")) << text;
    const std::string restore = "). Bitte die Kasse beenden und die neueste gute Sicherung zurückspielen: ";
    const size_t named = text.rfind(restore);
    ASSERT_NE(named, std::string::npos) << text;
    EXPECT_EQ(fs::path(text.substr(named + restore.size())).lexically_normal(), fs::path(good)) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one paragraph: " << text;
    // On the screen, every line of it.
    const BTextView* view = alert->TextView();
    const GlyphCount glyphs = TextViewGlyphs(view);
    const int32 ink = InkPixels(HeadlessDisplay::ViewFrame(view), view->ViewColor());
    EXPECT_GT(glyphs.strong, 500);
    EXPECT_GE(ink, glyphs.strong);
    EXPECT_LE(ink, glyphs.any);
  }
  EXPECT_EQ(till.App().WaitForDamageCheck(), DamageCheck::Outcome::kDamaged);
  EXPECT_EQ(till.OtherWindows().size(), 1u) << "one alert for one damage";
  till.Press(B_SPACE);
  ASSERT_EQ(HeadlessDisplay::ActiveWindow(), static_cast<BWindow*>(till.Window()));

  till.Scan("4001");
  till.Press(B_SPACE);
  EXPECT_TRUE(WaitUntil([&] { return QueryValue(database, "SELECT count(*) FROM trades") == std::to_string(kLines + 1); }))
    << "the sale is stored";
  struct stat record {};
  EXPECT_NE(stat(DamageCheck::RecordPath(database).c_str(), &record), 0) << "a damaged database is never recorded";

  // "Computer ausschalten": the day's end backup finds the damage too and stops that quit; the
  // next one goes on to the end.
  till.Press(B_ESCAPE);
  for (int key = 0; key < 3 && till.MenuSelection() != 2; ++key)
    till.Press(B_DOWN_ARROW);
  ASSERT_EQ(till.MenuSelection(), 2);
  HeadlessDisplay::PressKey(B_ENTER);
  ASSERT_TRUE(WaitUntil([&] { return dynamic_cast<BAlert*>(HeadlessDisplay::ActiveWindow()) != nullptr; }));
  till.Idle();
  std::string said;
  for (int shown = 0; shown < 3 && (alert = dynamic_cast<BAlert*>(HeadlessDisplay::ActiveWindow())) != nullptr;
       ++shown) {
    {
      BMessenger messenger(alert);
      WindowLocker lock(messenger, alert);
      ASSERT_TRUE(lock.IsLocked());
      said += std::string(alert->TextView()->Text()) + "\n";
    }
    till.Press(B_SPACE);
  }
  EXPECT_NE(said.find("die Datenbank ist beschädigt ("), std::string::npos) << said;
  ASSERT_EQ(HeadlessDisplay::ActiveWindow(), static_cast<BWindow*>(till.Window())) << said;
  HeadlessDisplay::PressKey(B_ENTER);
  EXPECT_TRUE(till.WaitForEnd(30s)) << "the second \"Computer ausschalten\" goes to the end";
}

}  // namespace
