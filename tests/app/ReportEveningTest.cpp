// Tests of the evening report written on switching off, and its days' bars as Chromium draws them.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Config.h"
#include "app/MessageCodes.h"
#include "app/report/GermanNumbers.h"
#include "app/report/ReportPage.h"
#include "kit/interface/Bitmap.h"
#include "kit/translation/TranslationUtils.h"
#include "kit/kernel/OS.h"
#include "kit/kernel/Shutdown.h"
#include "tests/support/BarPixels.h"
#include "tests/support/HeadlessChromium.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/StandInShutdown.h"
#include "tests/support/TillHarness.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Switching off on 3.1.2027 at six in the evening, on two years of sales.
class ReportEveningTest : public ::testing::Test {
public:
  ReportEveningTest() : fixture(dir.DatabaseFile())
  {
    const uint32 now = static_cast<uint32>(BerlinTime(2027, 1, 3, 18, 0, 0));
    kit::SetRealTimeClockForTesting([now] { return now; });
  }
  ~ReportEveningTest() override { kit::SetRealTimeClockForTesting({}); }

  bool PoweredOff() const { return fs::exists(standIn.Path() + ".ran"); }

  std::string Page() const { return ReadWholeFile(dir.File("Bericht.html")); }

  // The takings of a local day, reckoned from the fixture's lines.
  std::int64_t CentsOf(int year, int month, int day) const
  {
    std::int64_t cents = 0;
    for (const ReportFixture::Line& line : fixture.Lines()) {
      std::tm local{};
      localtime_r(&line.date, &local);
      if (line.product >= 0 && local.tm_year + 1900 == year && local.tm_mon + 1 == month && local.tm_mday == day)
        cents += line.priceCents * line.number;
    }
    return cents;
  }
  std::int64_t TodaysCents() const { return CentsOf(2027, 1, 3); }

  void SwitchOff()
  {
    testing::internal::CaptureStdout();
    {
      RunningTill till(dir.Path());
      till.Post(BMessage(QUIT));
      ASSERT_TRUE(till.WaitForEnd(30s));
    }
    testing::internal::GetCapturedStdout();
  }

  TillDirectory dir;
  ReportFixture fixture;
  TempDir scripts;
  // Where a power-off would be, a script that leaves a mark.
  StandInShutdown standIn{scripts, "touch \"$0.ran\"\n"};
};

TEST_F(ReportEveningTest, SwitchingOffWritesTheReportBesideTheExports)
{
  dir.SetSetting("reorderLevel", "0");
  SwitchOff();
  EXPECT_EQ(CountExportFiles(dir.Path()), 3);
  const std::string page = Page();
  ASSERT_FALSE(page.empty());
  EXPECT_NE(page.find("<h1>Bericht: 4.12.2026 bis 3.1.2027</h1>"), std::string::npos);
  EXPECT_GT(TodaysCents(), 0);
  EXPECT_NE(page.find("Heute, 3.1.2027</h3><div class=\"big\">" + GermanEuro(TodaysCents())), std::string::npos);
  EXPECT_NE(page.find("höchstens 0 Stück"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.File(".Bericht.html.tmp")));
}

// The evening's page as the owner sees it: Chromium draws each day's bar, and the bar of the
// same day a year before, at the length of the takings reckoned from the sale lines.
TEST_F(ReportEveningTest, ChromiumShowsTheDaysAtTheirTakings)
{
  HeadlessChromium chromium;
  if (!chromium.Available())
    GTEST_SKIP() << "Chromium is missing or does not start here";
  SwitchOff();
  const std::string png = scripts.File("evening.png");
  ASSERT_TRUE(chromium.Screenshot(dir.File("Bericht.html"), 1280, 12000, png));
  std::unique_ptr<BBitmap> shot(BTranslationUtils::GetBitmapFile(png.c_str()));
  ASSERT_TRUE(shot);

  std::vector<std::int64_t> now;
  std::vector<std::int64_t> then;
  std::int64_t largest = 0;
  for (std::time_t noon = BerlinTime(2026, 12, 4); noon <= BerlinTime(2027, 1, 3); noon += 86400) {
    std::tm local{};
    localtime_r(&noon, &local);
    const std::int64_t cents = CentsOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const std::int64_t before = CentsOf(local.tm_year + 1899, local.tm_mon + 1, local.tm_mday);
    if (cents > 0)  // a day without takings has no bar to find
      now.push_back(cents);
    then.push_back(before);
    largest = std::max({largest, cents, before});
  }
  ASSERT_EQ(now.size(), 30u) << "every day but the closed 25.12. has takings";
  ASSERT_EQ(std::count(then.begin(), then.end(), 0), 0);
  std::vector<Band> bars = Bars(*shot, kBarColour, kBarPixels);
  std::vector<Band> before = Bars(*shot, kYearBeforeColour, kYearBeforePixels);
  ASSERT_GE(bars.size(), now.size());
  ASSERT_GE(before.size(), then.size());
  bars.resize(now.size());  // the months' bars follow
  before.resize(then.size());
  int longest = 0;
  for (const std::vector<Band>* bands : {&bars, &before})
    for (const Band& band : *bands)
      longest = std::max(longest, band.length);
  ExpectLengths(bars, now, largest, longest, "day");
  ExpectLengths(before, then, largest, longest, "day a year before");
}

// A report that cannot be written stops the power-off as a failed export does: the window is
// told where and why, the page written before stays, and quitting again once mended works.
TEST_F(ReportEveningTest, AReportThatCannotBeWrittenStopsThePowerOff)
{
  dir.SetSetting("shutdownOnExit", "1");
  dir.Dir().WriteFile("Bericht.html", "yesterday's page");
  auto full = std::make_shared<std::atomic<bool>>(true);
  StartupOptions options;
  options.programDirectory = dir.Path();
  options.openExportFile = [full](const char* path) {
    if (full->load() && std::string(path).find("Bericht") != std::string::npos)
      return open("/dev/full", O_WRONLY | O_CLOEXEC);
    return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  };
  testing::internal::CaptureStdout();
  {
    RunningTill till(std::move(options));
    const size_t before = till.SentMessagesButProgress().size();
    till.Post(BMessage(QUIT));
    till.Sync();
    EXPECT_FALSE(till.Ended());
    std::vector<BMessage> sent = till.SentMessagesButProgress();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().what, EXPORT_FAILED);
    EXPECT_STREQ(sent.back().GetString("directory", ""), till.App().ExportPath().String());
    EXPECT_STREQ(sent.back().GetString("error", ""), "No space left on device");
    EXPECT_FALSE(PoweredOff());
    EXPECT_EQ(Page(), "yesterday's page");

    full->store(false);
    till.Post(BMessage(QUIT));
    ASSERT_TRUE(till.WaitForEnd(30s));
  }
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(PoweredOff());
  EXPECT_NE(Page().find("Heute, 3.1.2027"), std::string::npos);
}

TEST(ReorderLevelSettingTest, AWholeNumberOrTheDefault)
{
  struct Case {
    const char* text;
    int level;
  };
  const Case cases[] = {{"7", 7}, {"0", 0}, {"", 5}, {"x", 5}, {"-1", 5}, {"3 ", 5}, {"1000000", 1000000},
                        {"1000001", 5}, {"99999999999", 5}};
  for (const Case& c : cases) {
    TempDir dir;
    dir.WriteFile("Ladora.cfg", "");
    ASSERT_TRUE(dir.SetAttribute("Ladora.cfg", "reorderLevel", c.text));
    config settings;
    settings.ReadConfig(dir.File("Ladora.cfg").c_str());
    EXPECT_EQ(settings.reorderLevel, c.level) << "\"" << c.text << "\"";
  }
  config defaults;
  EXPECT_EQ(defaults.reorderLevel, 5);
}

}  // namespace
