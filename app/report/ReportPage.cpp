// Builds the report page: the overview, the two bar charts, the busy hours, the sellers, the
// reorder list and the stock value, one printed page each.
#include "app/report/ReportPage.h"

#include <algorithm>
#include <cstdio>

#include "app/report/GermanNumbers.h"

namespace {

// The rule for the last section lifts the page break, which would otherwise print an empty sheet
// at the end. Every svg takes the full width; the bar charts have a fixed height and no viewBox,
// so their texts keep their size, while svg.heat scales as a whole and is therefore capped at 560
// pixels.
constexpr const char* kStyle = R"(
@page { size: A4; margin: 12mm; }
* { box-sizing: border-box; }
body { margin: 0; padding: 12px; color: #202020; background: #ffffff;
  font-family: "DejaVu Sans", "Helvetica Neue", Arial, sans-serif; font-size: 14px; }
main { max-width: 760px; margin: 0 auto; }
section { padding: 4px 0 28px; break-after: page; page-break-after: always; }
section:last-child { break-after: auto; page-break-after: auto; }
h1 { font-size: 22px; margin: 4px 0 2px; }
h2 { font-size: 18px; margin: 8px 0 6px; padding-bottom: 3px; border-bottom: 2px solid #1f6f43; }
h3 { font-size: 15px; margin: 14px 0 4px; }
p { margin: 4px 0 8px; }
.note { color: #606060; font-size: 12px; }
.empty { font-weight: bold; color: #a03020; }
.cards { display: flex; flex-wrap: wrap; gap: 10px; }
.card { flex: 1 1 200px; border: 1px solid #c8c8c8; border-radius: 6px; padding: 6px 10px; }
.card h3 { margin: 2px 0 6px; }
.card .big { font-size: 20px; font-weight: bold; }
table { width: 100%; border-collapse: collapse; }
th, td { padding: 3px 5px; border-bottom: 1px solid #dddddd; text-align: left; vertical-align: top; }
th { font-size: 12px; color: #505050; }
td.n, th.n { text-align: right; white-space: nowrap; }
td.name { overflow-wrap: anywhere; }
.code { display: block; color: #707070; font-size: 11px; }
svg { display: block; width: 100%; }
svg text { font-family: "DejaVu Sans", "Helvetica Neue", Arial, sans-serif; }
.legend { font-size: 12px; margin: 2px 0 6px; }
.swatch { display: inline-block; width: 12px; height: 10px; margin: 0 4px 0 10px; }
svg.heat { max-width: 560px; }
@media print { body { padding: 0; font-size: 12px; } main { max-width: none; } }
)";

// Monday is index 0, both for CalendarDay::Weekday() and for the first index of ReportData's
// hours.
const char* const kWeekdays[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
// Indexed by month - 1, as the months of a CalendarDay count from 1.
const char* const kMonths[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

// Goes through the text once, so the "&" of an entity just written is not escaped again. Both
// kinds of quotes are replaced, which makes the result fit for attribute values too. The bytes of
// a UTF-8 umlaut match none of the cases and pass through unchanged.
std::string Escaped(const std::string& text)
{
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// A length of the SVG as text: a fraction of its width in per cent with three decimals.
std::string Percent(double fraction)
{
  char text[32];
  // 0.1375 becomes "13.750%"; the doubled percent sign prints a single one.
  std::snprintf(text, sizeof text, "%.3f%%", fraction * 100);
  return text;
}

std::string TimeOfDay(std::time_t time)
{
  std::tm parts{};
  // Local time, by the time zone of the computer that writes the page; five past nine reads
  // "9:05".
  localtime_r(&time, &parts);
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", parts.tm_hour, parts.tm_min);
  return text;
}

std::string Range(const CalendarDay& from, const CalendarDay& to)
{
  // A period of one day names that day once instead of "x bis x".
  return from == to ? from.German() : from.German() + " bis " + to.German();
}

// Geometry of the bar charts: each row holds the bar and, below it, the bar of a year before.
// The label column has a fixed width; the longest bar takes 55 % of the width, which leaves
// room for its figure beside it down to a width of 290 pixels.
constexpr int kLabelWidth = 62;
constexpr double kLongestBar = 0.55;
constexpr int kBarHeight = kBarPixels;
constexpr int kYearBeforeHeight = kYearBeforePixels;

// Appends a legend and one SVG with a row for each bar, in the order given. The flag `months`
// chooses only the labels: "Jan 2024" for a month, weekday and date for a day. Without bars the
// chart is an empty strip 4 pixels high.
void BarChart(std::string& out, const std::vector<PeriodBar>& bars, bool months)
{
  // One bar with a year before is enough to give all rows the taller height and the legend its
  // second entry, so the rows stay evenly spaced.
  const bool withYearBefore =
    std::any_of(bars.begin(), bars.end(), [](const PeriodBar& bar) { return bar.yearBeforeCents.has_value(); });
  // Both series share this one maximum, so a bar and the one below it can be compared by length.
  // It starts at 0, so it is never negative.
  std::int64_t largest = 0;
  for (const PeriodBar& bar : bars) {
    largest = std::max(largest, bar.cents);
    if (bar.yearBeforeCents)
      largest = std::max(largest, *bar.yearBeforeCents);
  }
  // With a year before a row takes 11 + 8 + 7 = 26 pixels: 2 of the 7 part the two bars, 5 part
  // the rows. Without one it takes 18. A month of 31 days is thus 26 * 31 + 4 = 810 pixels high,
  // the 4 being a margin of 2 above and below.
  const int rowHeight = withYearBefore ? kBarHeight + kYearBeforeHeight + 7 : kBarHeight + 7;
  const int height = rowHeight * static_cast<int>(bars.size()) + 4;

  out += "<p class=\"legend\"><span class=\"swatch\" style=\"background:";
  out += kBarColour;
  out += "\"></span>Umsatz";
  if (withYearBefore) {
    out += "<span class=\"swatch\" style=\"background:";
    out += kYearBeforeColour;
    out += "\"></span>ein Jahr zuvor";
  }
  out += "</p>\n";

  out += "<svg class=\"bars\" height=\"" + std::to_string(height) + "\" role=\"img\">\n";
  int y = 2;
  for (const PeriodBar& bar : bars) {
    // A period of more than a year would repeat its days' labels: they then carry the year
    // (and, for the width, no weekday).
    const bool longPeriod = !months && !bars.empty() && DaysIncluding(bars.front().first, bars.back().first) > 365;
    // The month's name comes from the bar's first day, so a last month that is not over yet is
    // labelled like the others.
    const std::string label = months       ? std::string(kMonths[bar.first.month - 1]) + " " + std::to_string(bar.first.year)
                              : longPeriod ? bar.first.German()
                                           : std::string(kWeekdays[bar.first.Weekday()]) + " " + bar.first.GermanDayMonth();
    // Two pixels in: a "J" reaches left of where it starts.
    out += "<text x=\"2\" y=\"" + std::to_string(y + 10) + "\" font-size=\"11\">" + label + "</text>\n";
    // The shift moves the bars past the labels, but their percentages still refer to the whole
    // SVG. At 290 pixels the longest bar is 159.5 wide and ends at 221.5, leaving about 68 for its
    // figure.
    out += "<g transform=\"translate(" + std::to_string(kLabelWidth) + " 0)\">";
    auto oneBar = [&](std::int64_t cents, int top, int barHeight, const char* colour, const char* textColour,
                      int fontSize) {
      // With a largest amount of 20000 cents, 5000 cents give 0.55 * 0.25 = 0.1375 of the width.
      // An amount of zero or less gets a bar of no width but still its figure, and a chart of
      // zeros does not divide by zero.
      const double fraction = largest > 0 && cents > 0 ? kLongestBar * static_cast<double>(cents) / largest : 0;
      const std::string width = Percent(fraction);
      // data-cents holds the exact amount, which the rounded width cannot give back.
      out += "<rect x=\"0\" y=\"" + std::to_string(top) + "\" width=\"" + width + "\" height=\"" +
             std::to_string(barHeight) + "\" fill=\"" + colour + "\" data-cents=\"" + std::to_string(cents) + "\"/>";
      // The figure starts at the same percentage as the bar's end, and dx adds 4 pixels. This way
      // it follows the bar at any page width without a script.
      out += "<text x=\"" + width + "\" dx=\"4\" y=\"" + std::to_string(top + barHeight - 2) + "\" font-size=\"" +
             std::to_string(fontSize) + "\" fill=\"" + textColour + "\">" + GermanEuro(cents) + "</text>";
    };
    oneBar(bar.cents, y, kBarHeight, kBarColour, "#202020", 11);
    // A missing year before draws nothing, unlike a year before of 0 cents, which shows its
    // figure.
    if (bar.yearBeforeCents)
      oneBar(*bar.yearBeforeCents, y + kBarHeight + 2, kYearBeforeHeight, kYearBeforeColour, "#705010", 9);
    out += "</g>\n";
    y += rowHeight;
  }
  out += "</svg>\n";
}

void Overview(std::string& out, const ReportData& data, const PageStamp& stamp)
{
  out += "<section id=\"uebersicht\">\n<h1>Bericht: " + Range(data.first, data.last) + "</h1>\n";
  out += "<p class=\"note\">Erstellt am " + CalendarDay::Of(stamp.written).German() + " um " +
         TimeOfDay(stamp.written) + " Uhr.</p>\n";
  // The note is free text and therefore escaped; the dates and numbers around it are formatted by
  // the program itself.
  if (!stamp.note.empty())
    out += "<p class=\"note\">" + Escaped(stamp.note) + "</p>\n";
  out += "<h2>Übersicht</h2>\n";
  // Only a sentence is added: the cards and the tills' table follow even for a period without
  // sales.
  if (data.period.sales == 0)
    out += "<p class=\"empty\">Im Zeitraum " + Range(data.first, data.last) + " wurde nichts verkauft.</p>\n";
  // Exactly one sale takes the singular; 0 takes the plural like 2.
  auto card = [&](const std::string& title, const Takings& takings) {
    out += "<div class=\"card\"><h3>" + title + "</h3><div class=\"big\">" + GermanEuro(takings.cents) +
           "</div><div>" + GermanCount(takings.sales) + (takings.sales == 1 ? " Verkauf" : " Verkäufe") +
           "</div><div>Durchschnitt: " + GermanEuro(takings.AverageCents()) + "</div></div>\n";
  };
  out += "<div class=\"cards\">\n";
  // When the last day is not today, the cards carry their dates alone, since "Heute" and "Gestern"
  // would be wrong.
  card((stamp.lastDayIsToday ? "Heute, " : "") + data.last.German(), data.lastDay);
  card((stamp.lastDayIsToday ? "Gestern, " : "") + data.last.Plus(-1).German(), data.dayBefore);
  card("Zeitraum " + Range(data.first, data.last), data.period);
  out += "</div>\n";
  if (!data.tills.empty()) {
    // Each Takings fills two cells, so a row has 1 + 3 * 2 = 7 cells and has to match the seven
    // headings below.
    auto cell = [](const Takings& takings) {
      return "<td class=\"n\">" + GermanEuro(takings.cents) + "</td><td class=\"n\">" + GermanCount(takings.sales) +
             "</td>";
    };
    out += "<h2>Kassen</h2>\n<table><tr><th>Kasse</th><th class=\"n\">" +
           std::string(stamp.lastDayIsToday ? "Heute" : data.last.German()) + "</th><th class=\"n\">Verkäufe</th>"
           "<th class=\"n\">" + (stamp.lastDayIsToday ? "Gestern" : data.last.Plus(-1).German()) +
           "</th><th class=\"n\">Verkäufe</th><th class=\"n\">Zeitraum</th><th class=\"n\">Verkäufe</th></tr>\n";
    for (const TillFigures& till : data.tills)
      out += "<tr><td class=\"name\">" + Escaped(till.name) + "</td>" + cell(till.lastDay) + cell(till.dayBefore) +
             cell(till.period) + "</tr>\n";
    out += "</table>\n";
  }
  out += "</section>\n";
}

void Days(std::string& out, const ReportData& data)
{
  out += "<section id=\"tage\">\n<h2>Umsatz pro Tag</h2>\n<p class=\"note\">" + Range(data.first, data.last) +
         "; darunter derselbe Tag ein Jahr zuvor, wo es ihn gibt.</p>\n";
  BarChart(out, data.days, false);
  out += "</section>\n";
}

void Months(std::string& out, const ReportData& data)
{
  out += "<section id=\"monate\">\n<h2>Umsatz pro Monat</h2>\n<p class=\"note\">Die letzten " +
         std::to_string(ReportData::kMonths) + " Monate, der letzte bis zum " + data.last.German() +
         "; darunter derselbe Zeitraum ein Jahr zuvor, wo es ihn gibt.</p>\n";
  BarChart(out, data.months, true);
  out += "</section>\n";
}

// A cell's colour: from nearly white for nothing to the bar colour for the busiest hour.
std::string HeatColour(std::int64_t cents, std::int64_t largest)
{
  // `largest` is the maximum over all cells, so the share stays between 0 and 1; an amount below
  // zero is coloured like nothing.
  const double share = largest > 0 && cents > 0 ? static_cast<double>(cents) / largest : 0;
  // Adding 0.5 before the cut to int rounds to the nearest step. At a share of 0.5 red goes from
  // 242 towards 31 and gives 137, green gives 179 and blue 155: "#89b39b".
  auto channel = [share](int from, int to) { return static_cast<int>(from + (to - from) * share + 0.5); };
  char text[16];
  // The upper ends are the channels of kBarColour written out again; a change of that colour has
  // to be made here too.
  std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(0xf2, 0x1f), channel(0xf6, 0x6f), channel(0xf3, 0x43));
  return text;
}

void Hours(std::string& out, const ReportData& data)
{
  out += "<section id=\"stosszeiten\">\n<h2>Stoßzeiten</h2>\n<p class=\"note\">Umsatz in € nach Wochentag und "
         "Stunde, " + Range(data.firstHourDay, data.last) + " (" + std::to_string(ReportData::kWeeksOfHours) +
         " Wochen).</p>\n";
  // Both start outside the day, so the first hour with an amount sets the two of them, and
  // lastHour is still -1 when there was none.
  int firstHour = 24;
  int lastHour = -1;
  std::int64_t largest = 0;
  for (const auto& weekday : data.hours)
    for (int hour = 0; hour < 24; ++hour)
      if (weekday[static_cast<size_t>(hour)] != 0) {
        // The range covers all weekdays together: sales at 8 on a Monday and at 18 on a Saturday
        // give every column the rows 8 to 18.
        firstHour = std::min(firstHour, hour);
        lastHour = std::max(lastHour, hour);
        largest = std::max(largest, weekday[static_cast<size_t>(hour)]);
      }
  // This way out closes the section itself, as the end of the function is not reached.
  if (lastHour < 0) {
    out += "<p class=\"empty\">In diesen Wochen wurde nichts verkauft.</p>\n</section>\n";
    return;
  }
  constexpr int kHourColumn = 38;
  constexpr int kCell = 43;
  constexpr int kRow = 20;
  // Both ends count: 8 to 18 are 11 rows. With the row of weekday names the drawing is 20 * 12 =
  // 240 units high, and always 38 + 7 * 43 = 339 wide.
  const int rows = lastHour - firstHour + 1;
  const int width = kHourColumn + 7 * kCell;
  const int height = kRow * (rows + 1);
  // The viewBox makes the whole drawing scale, texts included, so all numbers below are units of
  // the drawing and not pixels of the screen.
  out += "<svg class=\"heat\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
         "\" role=\"img\">\n";
  for (int weekday = 0; weekday < 7; ++weekday)
    out += "<text x=\"" + std::to_string(kHourColumn + weekday * kCell + kCell / 2) +
           "\" y=\"14\" font-size=\"11\" text-anchor=\"middle\">" + kWeekdays[weekday] + "</text>";
  out += "\n";
  for (int hour = firstHour; hour <= lastHour; ++hour) {
    // The first hour starts one row down, at 20, below the weekday names.
    const int y = kRow * (hour - firstHour + 1);
    out += "<text x=\"" + std::to_string(kHourColumn - 4) + "\" y=\"" + std::to_string(y + 14) +
           "\" font-size=\"9\" text-anchor=\"end\">" + std::to_string(hour) + " Uhr</text>";
    for (int weekday = 0; weekday < 7; ++weekday) {
      const std::int64_t cents = data.hours[static_cast<size_t>(weekday)][static_cast<size_t>(hour)];
      const int x = kHourColumn + weekday * kCell;
      // One unit is left free on each side, so a cell is 41 by 18 and neighbours are 2 units
      // apart.
      out += "<rect x=\"" + std::to_string(x + 1) + "\" y=\"" + std::to_string(y + 1) + "\" width=\"" +
             std::to_string(kCell - 2) + "\" height=\"" + std::to_string(kRow - 2) + "\" fill=\"" +
             HeatColour(cents, largest) + "\"/>";
      // An hour without takings keeps its pale cell, so the grid has no holes, but gets no "0,00".
      if (cents != 0) {
        // From 10.000,00 on a figure is a little wider than its cell, and is pressed into it.
        const std::string amount = GermanAmount(cents);
        // "10.000,00" has 9 characters and is set to 43 - 5 = 38 units; "9.999,00" has 8 and keeps
        // its natural width.
        const std::string fit = amount.size() >= 9 ? " textLength=\"" + std::to_string(kCell - 5) +
                                                       "\" lengthAdjust=\"spacingAndGlyphs\""
                                                 : std::string();
        // White text is used on cells above half of the largest amount, where the green is dark.
        // Doubling the amount avoids a division: with a largest of 10000, 5000 is still written
        // dark and 5001 white.
        out += "<text class=\"cell\" x=\"" + std::to_string(x + kCell / 2) + "\" y=\"" + std::to_string(y + 13) +
               "\" font-size=\"8\" text-anchor=\"middle\"" + fit + " fill=\"" +
               (cents * 2 > largest ? "#ffffff" : "#202020") + "\">" + amount + "</text>";
      }
    }
    out += "\n";
  }
  out += "</svg>\n</section>\n";
}

// Returns one whole table cell, shared by the sellers' tables and the reorder list. The barcode's
// class is a block, which puts it on a line of its own below the name.
std::string ProductCell(const ProductFigures& product)
{
  std::string cell = "<td class=\"name\">" + Escaped(product.name);
  if (!product.onSale)
    cell += " <em>(nicht mehr im Verkauf)</em>";
  return cell + "<span class=\"code\">" + Escaped(product.barcode) + "</span></td>";
}

void SellerTable(std::string& out, const char* title, const std::vector<ProductFigures>& products)
{
  // The title goes in unescaped, so it has to be a text of the program and not one from the data.
  out += std::string("<h3>") + title + "</h3>\n";
  // The heading is already written, so an empty list shows as "Keine Produkte." below it rather
  // than vanishing.
  if (products.empty()) {
    out += "<p>Keine Produkte.</p>\n";
    return;
  }
  out += "<table><tr><th>Produkt</th><th class=\"n\">Umsatz</th><th class=\"n\">Stück</th></tr>\n";
  for (const ProductFigures& product : products)
    out += "<tr>" + ProductCell(product) + "<td class=\"n\">" + GermanEuro(product.cents) + "</td><td class=\"n\">" +
           GermanCount(product.pieces) + "</td></tr>\n";
  out += "</table>\n";
}

constexpr size_t kSellers = 10;

// Writes two sections, and so two printed pages: the best sellers, then the slowest. Each is
// ranked twice, by takings and by pieces, and the ranking itself is left to ReportData.
void Sellers(std::string& out, const ReportData& data)
{
  const std::string days = Range(data.firstSellerDay, data.last);
  out += "<section id=\"renner\">\n<h2>Renner</h2>\n<p class=\"note\">Die meistverkauften Produkte vom " + days +
         ".</p>\n";
  SellerTable(out, "Nach Umsatz", data.Best(RankBy::kTakings, kSellers));
  SellerTable(out, "Nach Stückzahl", data.Best(RankBy::kPieces, kSellers));
  // Closes the first section and opens the second in one string; the closing tag at the end
  // belongs to the second.
  out += "</section>\n<section id=\"ladenhueter\">\n<h2>Ladenhüter</h2>\n<p class=\"note\">Die am wenigsten "
         "verkauften Produkte im Verkauf vom " + days + ", auch solche mit Bestand, die nichts verkauft haben.</p>\n";
  SellerTable(out, "Nach Umsatz", data.Slowest(RankBy::kTakings, kSellers));
  SellerTable(out, "Nach Stückzahl", data.Slowest(RankBy::kPieces, kSellers));
  out += "</section>\n";
}

void Reorder(std::string& out, const ReportData& data)
{
  // The level and the order named in this text describe data.reorder as it arrives; nothing here
  // filters or sorts it.
  out += "<section id=\"nachbestellen\">\n<h2>Nachbestellen</h2>\n<p class=\"note\">Produkte im Verkauf mit "
         "einem Bestand von höchstens " + GermanCount(data.reorderLevel) + " Stück, der kleinste zuerst; verkauft: " +
         Range(data.firstSellerDay, data.last) + ".</p>\n";
  if (data.reorder.empty()) {
    out += "<p>Kein Produkt muss nachbestellt werden.</p>\n</section>\n";
    return;
  }
  out += "<table><tr><th>Produkt</th><th class=\"n\">Bestand</th><th class=\"n\">verkauft</th></tr>\n";
  for (const ProductFigures& product : data.reorder)
    out += "<tr>" + ProductCell(product) + "<td class=\"n\">" + GermanCount(product.stock) + "</td><td class=\"n\">" +
           GermanCount(product.pieces) + "</td></tr>\n";
  out += "</table>\n</section>\n";
}

void StockValue(std::string& out, const ReportData& data)
{
  // The sums arrive finished and are only formatted here, so the rules in the note have to match
  // how ReportData was filled.
  out += "<section id=\"lagerwert\">\n<h2>Lagerwert</h2>\n<div class=\"cards\"><div class=\"card\"><h3>Wert des "
         "Bestands</h3><div class=\"big\">" + GermanEuro(data.stockValueCents) + "</div><div>" +
         GermanCount(data.stockPieces) + " Stück von " + GermanCount(data.productsOnSale) +
         " Produkten im Verkauf</div></div></div>\n<p class=\"note\">Preis mal Bestand der Produkte im Verkauf; "
         "ein Bestand unter null zählt als keiner.</p>\n</section>\n";
}

}  // namespace

std::string RenderReportPage(const ReportData& data, const PageStamp& stamp)
{
  std::string out;
  // An estimate that saves repeated growing: 31 days and 20 products to reorder reserve 65536 +
  // 21700 + 4000 = 91236 bytes. A longer page still grows as needed.
  out.reserve(64 * 1024 + data.days.size() * 700 + data.reorder.size() * 200);
  // The charset has to be declared because the texts hold umlauts and the euro sign as UTF-8
  // bytes.
  out += "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Bericht " +
         Range(data.first, data.last) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<main>\n";
  // The calls stand in the order of the printed pages. Each appends complete sections, so a new
  // one can go between any two; the section written last is the one the style leaves without a
  // page break.
  Overview(out, data, stamp);
  Days(out, data);
  Months(out, data);
  Hours(out, data);
  Sellers(out, data);
  Reorder(out, data);
  StockValue(out, data);
  out += "</main>\n</body>\n</html>\n";
  return out;
}
