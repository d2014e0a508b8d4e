// Tests of the report page: self-contained and escaped, its figures, bars and layout in Chromium.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/report/GermanNumbers.h"
#include "app/report/ReportPage.h"
#include "kit/interface/Bitmap.h"
#include "kit/translation/TranslationUtils.h"
#include "tests/support/BarPixels.h"
#include "tests/support/HeadlessChromium.h"
#include "tests/support/TempDir.h"

namespace {

// A report with figures chosen so that every bar differs from the others: 31 days (the first
// ten without a year before), 13 months, a few busy hours, products with awkward names.
ReportData SampleData()
{
  // The list of tills is left unfilled, so the page gets no "Kassen" section, and the eight
  // headings of the printing test rely on that.
  ReportData data;
  data.first = {2026, 12, 4};
  data.last = {2027, 1, 3};
  for (int i = 0; i < 31; ++i) {
    // Day 0 takes 1000 cents, day 1 takes 1000 + 4321 + 20000 = 25321, and day 29 takes 166309,
    // the largest figure of the day chart. The jumps of 20000 make neighbouring bars rise and
    // fall, so a bar drawn for the wrong day shows up.
    PeriodBar bar{data.first.Plus(i), data.first.Plus(i), 1000 + i * 4321 + (i % 3) * 20000, std::nullopt};
    // Days 10 to 30 get a year before, which makes 21 bars; the Chromium test counts on that
    // number when it splits days from months.
    if (i >= 10)
      bar.yearBeforeCents = 90000 - i * 1700;
    data.days.push_back(bar);
  }
  for (int i = 0; i < 13; ++i) {
    // i = 0 gives January 2026 and i = 12 January 2027, the month of the last day.
    const CalendarDay first = data.last.FirstOfMonthPlus(i - 12);
    // A full month ends on the day before the next one's first; the running month ends on the
    // report's last day instead. This year's figures rise to 1394808 cents while the year before's
    // fall from 730000 to 250000, so the two series cross.
    data.months.push_back(PeriodBar{first, i == 12 ? data.last : first.FirstOfMonthPlus(1).Plus(-1),
                                    300000 + i * 91234, 250000 + (12 - i) * 40000});
  }
  data.period = {123456789, 1234};
  data.lastDay = {98765, 17};
  // A day without a sale must still be shown as "Gestern", although there is no number of sales to
  // divide by for an average.
  data.dayBefore = {0, 0};
  data.firstHourDay = data.last.Plus(-55);
  data.hours[5][11] = 1234567;
  data.hours[0][9] = 4550;
  data.hours[4][18] = 99999;
  // Both ends count, so 29 days back makes 30 days: 5.12.2026 to 3.1.2027, one day shorter than
  // the period itself.
  data.firstSellerDay = data.last.Plus(-29);
  // The names try out the rendering: one needs HTML escaping, one is too long for a phone's line.
  // "Honig" carries false and so brings the note that it is no longer on sale; "Gurke" has sold
  // nothing.
  data.sellers = {
    {1, "Äpfel <rot> & \"süß\"", "4001", true, 12, 250, 12345, 40},
    {2, "Brot mit einem sehr langen Namen, der auf einem Telefon umbrechen muss", "40021234567890", true, 3, 125, 500, 4},
    {3, "Honig", "4007", false, 2, 420, 8400, 20},
    {4, "Gurke", "4006", true, 9, 65, 0, 0},
  };
  data.reorder = {{5, "Ingwer", "4008", true, -2, 310, 930, 3}, {6, "Chips", "4003", true, 0, 99, 0, 0}};
  data.stockValueCents = 4567890;
  data.stockPieces = 321;
  data.productsOnSale = 9;
  return data;
}

// Callers hand the returned string to Chromium as the page's path, so the directory has to live
// until the browser is done.
std::string Written(const TempDir& dir, const std::string& name, const std::string& html)
{
  return dir.WriteFile(name, html);
}

TEST(ReportPageTest, IsSelfContainedGermanAndEscaped)
{
  const std::string page = RenderReportPage(SampleData(), PageStamp{1798974000, true, {}});
  // These are plain substring searches over the whole page, so even an SVG namespace address or a
  // product name containing "http:" would fail here.
  for (const char* forbidden : {"<script", "http:", "https:", "src=", "url(", "@import", "<link", "<iframe"})
    EXPECT_EQ(page.find(forbidden), std::string::npos) << forbidden;
  // The figures trace back to SampleData: 123456789 cents give "1.234.567,89", and the last day's
  // 98765 cents over 17 sales are 5809.7, rounded to "58,10". SampleData sets no reorder level, so
  // the 5 in "höchstens 5 Stück" is a default.
  for (const char* expected :
       {"<html lang=\"de\">", "Heute, 3.1.2027", "Gestern, 2.1.2027", "1.234.567,89\u00a0€", "987,65\u00a0€",
        "Durchschnitt: 58,10\u00a0€", "Äpfel &lt;rot&gt; &amp; &quot;süß&quot;", "(nicht mehr im Verkauf)",
        "45.678,90\u00a0€", "Sa 2.1.", "Dez 2026", "Jan 2027", "5.12.2026 bis 3.1.2027", "höchstens 5 Stück"})
    EXPECT_NE(page.find(expected), std::string::npos) << expected;
  EXPECT_EQ(page.find("<rot>"), std::string::npos);
  EXPECT_EQ(page.find("wurde nichts verkauft"), std::string::npos);

  ReportData empty = SampleData();
  // Just the period's takings are emptied; the days, months and product lists keep their figures,
  // so the sentence about nothing sold cannot hang on those lists being empty.
  empty.period = {};
  const std::string emptyPage = RenderReportPage(empty, PageStamp{1798974000, false, {}});
  EXPECT_NE(emptyPage.find("Im Zeitraum 4.12.2026 bis 3.1.2027 wurde nichts verkauft."), std::string::npos);
  EXPECT_EQ(emptyPage.find("Heute"), std::string::npos);
}

TEST(ReportPageTest, TheDaysOfAPeriodOfMoreThanAYearCarryTheirYear)
{
  struct Case {
    int days;
    const char* label;
  };
  // With 365 days the period starts on 4.1.2026 and no date comes twice, so weekday, day and month
  // suffice. With 366 it starts on 3.1.2026, and "3.1." would name both its first and its last
  // day.
  for (const Case& c : {Case{365, "font-size=\"11\">So 3.1.</text>"}, Case{366, "font-size=\"11\">3.1.2027</text>"}}) {
    ReportData data = SampleData();
    data.days.clear();
    // Both ends count, hence 1 - days: 365 days reach back 364 from the last.
    data.first = data.last.Plus(1 - c.days);
    for (CalendarDay day = data.first; day <= data.last; day = day.Plus(1))
      data.days.push_back(PeriodBar{day, day, 100, std::nullopt});
    EXPECT_NE(RenderReportPage(data, PageStamp{1798974000, true, {}}).find(c.label), std::string::npos) << c.days;
  }
}

TEST(GermanNumbersTest, AmountsAndCounts)
{
  struct Case {
    std::int64_t cents;
    const char* euro;
  };
  // -50 is the case where the sign is easily lost, since -50 / 100 is 0 in whole numbers; 5 needs
  // its cents padded to two digits, and 99999 stays just below the first thousands dot.
  const Case cases[] = {{0, "0,00"}, {5, "0,05"}, {-50, "-0,50"}, {123456, "1.234,56"}, {100000000, "1.000.000,00"},
                        {99999, "999,99"}, {-123456789, "-1.234.567,89"}};
  for (const Case& c : cases)
    EXPECT_EQ(GermanEuro(c.cents), std::string(c.euro) + "\u00a0€");
  EXPECT_EQ(GermanCount(1234567), "1.234.567");
  EXPECT_EQ(GermanCount(-12), "-12");
  EXPECT_EQ(CalendarDay({2027, 1, 3}).German(), "3.1.2027");
}

class ChromiumTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A skip in SetUp keeps the test's body from running, so a machine without a working Chromium
    // reports these tests as skipped, not failed.
    if (!chromium.Available())
      GTEST_SKIP() << "Chromium is missing or does not start here";
  }

  HeadlessChromium chromium;
  TempDir dir;
};

TEST_F(ChromiumTest, BarsAreAsLongAsTheirFiguresAtALaptopsAndAPhonesWidth)
{
  const ReportData data = SampleData();
  const std::string page = Written(dir, "Bericht.html", RenderReportPage(data, PageStamp{1798974000, true, {}}));

  for (int width : {1280, 390}) {
    SCOPED_TRACE(width);
    const std::string png = dir.File("shot-" + std::to_string(width) + ".png");
    // The height has to hold the whole page at the narrow width too, as bars below the edge of the
    // picture would be missing from the counts that follow.
    ASSERT_TRUE(chromium.Screenshot(page, width, 12000, png));
    std::unique_ptr<BBitmap> shot(BTranslationUtils::GetBitmapFile(png.c_str()));
    ASSERT_TRUE(shot);
    const std::vector<Band> bars = Bars(*shot, kBarColour, kBarPixels);
    const std::vector<Band> before = Bars(*shot, kYearBeforeColour, kYearBeforePixels);
    // 31 days and 13 months make 44 bars, and 21 + 13 = 34 for the year before. The counts are
    // exact, so anything else on the page found as a bar in these colours breaks the test.
    ASSERT_EQ(bars.size(), data.days.size() + data.months.size());
    ASSERT_EQ(before.size(), 21 + data.months.size());

    // Both charts scale to their largest figure, this year's or the year before's.
    for (bool months : {false, true}) {
      const std::vector<PeriodBar>& chart = months ? data.months : data.days;
      // The bars come from one picture holding both charts, days first, so the months start after
      // 31 bars of this year and after 21 of the year before.
      const size_t first = months ? data.days.size() : 0;
      const size_t firstBefore = months ? 21 : 0;
      std::vector<std::int64_t> now;
      std::vector<std::int64_t> then;
      std::int64_t largest = 0;
      for (const PeriodBar& bar : chart) {
        now.push_back(bar.cents);
        largest = std::max(largest, bar.cents);
        // Days without a year before add nothing to this list, as they have no bar either; that
        // keeps figures and bars in step by index.
        if (bar.yearBeforeCents) {
          then.push_back(*bar.yearBeforeCents);
          largest = std::max(largest, *bar.yearBeforeCents);
        }
      }
      std::vector<Band> nowBands(bars.begin() + static_cast<long>(first),
                                 bars.begin() + static_cast<long>(first + now.size()));
      std::vector<Band> thenBands(before.begin() + static_cast<long>(firstBefore),
                                  before.begin() + static_cast<long>(firstBefore + then.size()));
      // The scale is taken from the longest bar found, not from a fixed number of pixels, so the
      // same check serves both widths. Among the days, 73000 cents belong at about 44 % of the bar
      // for 166309.
      int longest = 0;
      for (const Band& band : nowBands)
        longest = std::max(longest, band.length);
      for (const Band& band : thenBands)
        longest = std::max(longest, band.length);
      ExpectLengths(nowBands, now, largest, longest, months ? "month" : "day");
      ExpectLengths(thenBands, then, largest, longest, months ? "month a year before" : "day a year before");
      // Each year-before bar lies under its own day's bar.
      size_t at = 0;
      for (size_t i = 0; i < chart.size(); ++i)
        if (chart[i].yearBeforeCents) {
          // The index into the year-before bars moves on only for days that have one: bar 0
          // belongs to day 10. The upper limit below keeps a bar from being matched to a day
          // further up the chart.
          EXPECT_GT(thenBands[at].top, nowBands[i].top);
          EXPECT_LT(thenBands[at].top, nowBands[i].top + 3 * kBarPixels);
          ++at;
        }
    }
  }
}

// The page's layout measured by the browser itself: a copy of the page with a script added
// reports, in its title, the page's scrolling width and every text that leaves its box.
TEST_F(ChromiumTest, NothingIsWiderThanAPhoneAndNoTextLeavesItsBox)
{
  std::string html = RenderReportPage(SampleData(), PageStamp{1798974000, true, {}});
  // A text of class "cell" is measured against the element just before it, other texts against
  // their whole SVG. Half a pixel, or one for boxes, is allowed for rounding.
  const std::string probe = R"(<script>
(function () {
  var bad = [];
  var root = document.documentElement;
  if (root.scrollWidth > root.clientWidth) bad.push('page ' + root.scrollWidth + '>' + root.clientWidth);
  document.querySelectorAll('svg').forEach(function (svg) {
    var box = svg.getBoundingClientRect();
    svg.querySelectorAll('text').forEach(function (text) {
      var r = text.getBoundingClientRect();
      var cell = text.previousElementSibling;
      var inside = text.classList.contains('cell') ? cell.getBoundingClientRect() : box;
      if (r.left < inside.left - 0.5 || r.right > inside.right + 0.5 || r.top < inside.top - 0.5 ||
          r.bottom > inside.bottom + 0.5)
        bad.push('text "' + text.textContent + '"');
    });
  });
  document.querySelectorAll('td, th, h1, h2, h3, p, .card').forEach(function (e) {
    if (e.scrollWidth > e.clientWidth + 1) bad.push('box "' + e.textContent.slice(0, 40) + '"');
  });
  document.title = 'MEASURED[' + bad.join('; ') + ']';
})();
</script>)";
  // At the end of the body the elements to be measured are already parsed when the script runs. A
  // page without "</body>" would make insert throw, as rfind then gives npos.
  html.insert(html.rfind("</body>"), probe);
  const std::string page = Written(dir, "measured.html", html);

  for (int width : {1280, 390, 320}) {
    SCOPED_TRACE(width);
    std::string dom;
    ASSERT_TRUE(chromium.DumpDom(page, width, 800, &dom));
    // The title stands before the probe's own source, which also contains this text, so the first
    // match is the result. Were the source matched instead, it would not equal "MEASURED[]" and
    // the check would still fail.
    const size_t at = dom.find("MEASURED[");
    ASSERT_NE(at, std::string::npos) << "the probe did not run";
    EXPECT_EQ(dom.substr(at, dom.find(']', at) - at + 1), "MEASURED[]");
  }
}

// Gives what the command writes to its standard output, read to the end. A command that cannot be
// started gives an empty string and the exit status is dropped, so callers judge by the text
// alone.
std::string Output(const std::string& command)
{
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, got);
  pclose(pipe);
  return out;
}

TEST_F(ChromiumTest, PrintedEachSectionIsAPageOfItsOwn)
{
  if (FindProgram("pdfinfo").empty() || FindProgram("pdftotext").empty())
    GTEST_SKIP() << "no pdfinfo or pdftotext (poppler-utils) here";
  const std::string page = Written(dir, "Bericht.html", RenderReportPage(SampleData(), PageStamp{1798974000, true, {}}));
  const std::string pdf = dir.File("Bericht.pdf");
  ASSERT_TRUE(chromium.PrintToPdf(page, pdf));

  // The order is that of the printed pages: heading i is expected on page i + 1.
  const char* const headings[] = {"Übersicht", "Umsatz pro Tag", "Umsatz pro Monat", "Stoßzeiten",
                                  "Renner",    "Ladenhüter",     "Nachbestellen",    "Lagerwert"};
  const std::string info = Output("pdfinfo '" + pdf + "'");
  // The line break after the 8 rules out 80 and the like. Eight pages for eight sections also
  // means that none of them runs over onto a second page.
  EXPECT_NE(info.find("Pages:           8\n"), std::string::npos) << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
  for (int i = 0; i < 8; ++i) {
    // The same number as first and last page picks out a single page, and the closing "-" sends
    // its text to standard output, where Output reads it.
    const std::string text = Output("pdftotext -f " + std::to_string(i + 1) + " -l " + std::to_string(i + 1) +
                                    " '" + pdf + "' -");
    for (int j = 0; j < 8; ++j) {
      // "Umsatz pro Tag" is no part of "Umsatz pro Monat"; the other headings appear only once.
      const bool found = text.find(headings[j]) != std::string::npos;
      // Checked both ways: the heading must be on its own page and on none of the others.
      EXPECT_EQ(found, i == j) << "page " << i + 1 << ", heading " << headings[j];
    }
  }
}

}  // namespace
