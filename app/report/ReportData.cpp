// Reads the report's figures: every chart's bars from one pass over the sale lines of its
// stretches, the products' figures from aggregates over the last 30 days.
#include "app/report/ReportData.h"

#include <algorithm>
#include <map>

#include "app/report/ParallelReads.h"
#include "app/report/ReportDatabase.h"

namespace {

// A line's takings as the till reckons them: the price rounded to the cent, times the count.
constexpr const char* kLineCents = "CAST(round(prize * 100) AS INTEGER) * number";

// A stretch of time whose takings go to one figure.
// The number of sales is wanted only of some (the overview's); counting them is a second pass
// over the index, which the other pieces are spared.
struct Stretch {
  std::time_t from;
  std::time_t to;  // not included
  std::int64_t* cents;
  std::int64_t* sales;  // null: not counted
};

// What a piece of time needs read.
struct Piece {
  size_t cut;  // from cuts[cut] to cuts[cut + 1]
  bool sales;
};

// The products that sale lines name but the products table no longer holds. The export leaves
// their lines out, and so does the report. The till never deletes a product, so this is almost
// always empty; it is found by skipping through the index on productid, one step per product.
std::string MissingProductsFilter(ReportDatabase& database)
{
  ReportStatement missing = database.Prepare(
    "WITH RECURSIVE sold(id) AS (SELECT min(productid) FROM trades UNION ALL "
    "SELECT (SELECT min(productid) FROM trades WHERE productid > sold.id) FROM sold WHERE sold.id IS NOT NULL) "
    "SELECT id FROM sold WHERE id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM products WHERE products.id = sold.id)");
  std::string list;
  while (missing.Step())
    list += (list.empty() ? "" : ",") + std::to_string(missing.Int(0));
  missing.Done();
  return list.empty() ? std::string() : " AND productid NOT IN (" + list + ")";
}

// The takings and sales of each listed piece cuts[i]..cuts[i + 1], into (*found)[i]. Reading the
// sale lines is nearly all of the report's work, so the pieces are read in parallel; the longest
// go first, so that no worker is left with a long one at the end.
void ReadPieces(ReportDatabase& database, const std::string& filter, const std::string& saleKey,
                const std::vector<std::time_t>& cuts, std::vector<Piece> pieces, std::vector<Takings>* found)
{
  std::sort(pieces.begin(), pieces.end(), [&](const Piece& a, const Piece& b) {
    return cuts[a.cut + 1] - cuts[a.cut] > cuts[b.cut + 1] - cuts[b.cut];
  });
  // ?3 is constant for a run: SQLite tests it once, before the loop, and skips the count.
  const std::string range = " FROM trades WHERE date >= ?1 AND date < ?2" + filter;
  const std::string sql = std::string("SELECT (SELECT sum(") + kLineCents + ")" + range +
                          "), (SELECT count(*) FROM (SELECT DISTINCT " + saleKey + " FROM trades WHERE ?3 AND date >= ?1 AND "
                          "date < ?2" + filter + "))";
  ReadInParallel(database, sql, pieces.size(), [&](ReportStatement& statement, size_t at, size_t) {
    const Piece& piece = pieces[at];
    statement.Bind(1, cuts[piece.cut]).Bind(2, cuts[piece.cut + 1]).Bind(3, piece.sales ? 1 : 0);
    if (statement.Step())
      (*found)[piece.cut] = Takings{statement.Int(0), statement.Int(1)};
    statement.Done();
  });
}

// Adds up every stretch. The stretches overlap (a day lies in its month, an hour in its day),
// so their ends cut the time into pieces that each are read once: the takings and the number of
// sales of each piece come from the index on the trade time, and each stretch is the sum of its
// pieces. A sale is one trade time, so it lies in exactly one piece and is never counted twice.
void AddUp(ReportDatabase& database, const std::string& filter, const std::string& saleKey,
           const std::vector<Stretch>& stretches)
{
  std::vector<std::time_t> cuts;
  for (const Stretch& stretch : stretches)
    if (stretch.from < stretch.to) {
      cuts.push_back(stretch.from);
      cuts.push_back(stretch.to);
    }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  if (cuts.empty())
    return;
  auto indexOf = [&](std::time_t time) {
    return static_cast<size_t>(std::lower_bound(cuts.begin(), cuts.end(), time) - cuts.begin());
  };

  // Which pieces some stretch needs, and which of them some stretch needs the sales of: the
  // gaps between the stretches are not read.
  std::vector<int> needed(cuts.size(), 0);
  std::vector<int> counted(cuts.size(), 0);
  for (const Stretch& stretch : stretches)
    if (stretch.from < stretch.to) {
      needed[indexOf(stretch.from)]++;
      needed[indexOf(stretch.to)]--;
      if (stretch.sales) {
        counted[indexOf(stretch.from)]++;
        counted[indexOf(stretch.to)]--;
      }
    }
  std::vector<Piece> pieces;
  int open = 0;
  int openCounted = 0;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    open += needed[i];
    openCounted += counted[i];
    if (open > 0)
      pieces.push_back(Piece{i, openCounted > 0});
  }
  std::vector<Takings> found(cuts.size(), Takings{});
  ReadPieces(database, filter, saleKey, cuts, pieces, &found);

  std::vector<Takings> sums(cuts.size(), Takings{});  // sums[i]: everything before cuts[i]
  for (size_t i = 0; i + 1 < cuts.size(); ++i)
    sums[i + 1] = Takings{sums[i].cents + found[i].cents, sums[i].sales + found[i].sales};
  for (const Stretch& stretch : stretches)
    if (stretch.from < stretch.to) {
      const Takings& to = sums[indexOf(stretch.to)];
      const Takings& from = sums[indexOf(stretch.from)];
      *stretch.cents += to.cents - from.cents;
      if (stretch.sales)
        *stretch.sales += to.sales - from.sales;
    }
}

// Whether the lines name the till that sold them: the whole shop's file has the column `till`,
// a till's own file has not.
bool LinesNameTheirTill(ReportDatabase& database)
{
  ReportStatement column = database.Prepare("SELECT count(*) FROM pragma_table_info('trades') WHERE name = 'till'");
  const bool named = column.Step() && column.Int(0) > 0;
  column.Done();
  return named;
}

// Each till's takings and sales today, yesterday and in the period, when more than one sold.
void ReadTills(ReportDatabase& database, const std::string& filter, ReportData* data)
{
  ReportStatement names = database.Prepare("SELECT DISTINCT till FROM trades WHERE till IS NOT NULL ORDER BY till");
  while (names.Step())
    data->tills.push_back(TillFigures{names.Text(0), {}, {}, {}});
  names.Done();
  if (data->tills.size() < 2) {
    data->tills.clear();
    return;
  }
  ReportStatement figures = database.Prepare(std::string("SELECT till, sum(") + kLineCents +
                                             "), count(DISTINCT date) FROM trades WHERE date >= ?1 AND date < ?2" +
                                             filter + " AND till IS NOT NULL GROUP BY till");
  auto read = [&](const CalendarDay& from, const CalendarDay& to, Takings TillFigures::*figure) {
    figures.Bind(1, from.Start()).Bind(2, to.Plus(1).Start());
    while (figures.Step()) {
      const std::string name = figures.Text(0);
      for (TillFigures& till : data->tills)
        if (till.name == name)
          till.*figure = Takings{figures.Int(1), figures.Int(2)};
    }
    figures.Done();
  };
  read(data->first, data->last, &TillFigures::period);
  read(data->last, data->last, &TillFigures::lastDay);
  read(data->last.Plus(-1), data->last.Plus(-1), &TillFigures::dayBefore);
}

std::optional<std::time_t> FirstSale(ReportDatabase& database, const std::string& filter)
{
  ReportStatement first = database.Prepare("SELECT min(date) FROM trades WHERE 1" + filter);
  std::optional<std::time_t> date;
  if (first.Step() && !first.IsNull(0))
    date = static_cast<std::time_t>(first.Int(0));
  first.Done();
  return date;
}


// The stretch of the days from..to, both included.
Stretch DaysStretch(const CalendarDay& from, const CalendarDay& to, std::int64_t* cents, std::int64_t* sales = nullptr)
{
  return {from.Start(), to.Plus(1).Start(), cents, sales};
}

Stretch DaysStretch(const CalendarDay& from, const CalendarDay& to, Takings* takings)
{
  return DaysStretch(from, to, &takings->cents, &takings->sales);
}

// The bars of the period's days and of the 13 months, each with its stretch a year before.
void AddBars(ReportData* data, std::optional<std::time_t> firstSale, std::vector<Stretch>* stretches)
{
  auto yearBefore = [&](PeriodBar& bar) {
    const CalendarDay from = bar.first.YearBefore();
    const CalendarDay to = bar.last.YearBefore();
    if (firstSale && *firstSale < to.Plus(1).Start()) {
      bar.yearBeforeCents = 0;
      stretches->push_back(DaysStretch(from, to, &*bar.yearBeforeCents));
    }
  };
  for (CalendarDay day = data->first; day <= data->last; day = day.Plus(1))
    data->days.push_back(PeriodBar{day, day, 0, std::nullopt});
  for (int back = ReportData::kMonths - 1; back >= 0; --back) {
    const CalendarDay first = data->last.FirstOfMonthPlus(-back);
    const CalendarDay last = back == 0 ? data->last : first.FirstOfMonthPlus(1).Plus(-1);
    data->months.push_back(PeriodBar{first, last, 0, std::nullopt});
  }
  // The bars are complete before any stretch points into them.
  for (std::vector<PeriodBar>* bars : {&data->days, &data->months})
    for (PeriodBar& bar : *bars) {
      stretches->push_back(DaysStretch(bar.first, bar.last, &bar.cents));
      yearBefore(bar);
    }
}

void ReadProducts(ReportDatabase& database, std::map<std::int64_t, ProductFigures>* products)
{
  ReportStatement all = database.Prepare(
    "SELECT id, name, barcode, valid != 0, supplies, CAST(round(prize * 100) AS INTEGER) FROM products");
  while (all.Step())
    products->emplace(all.Int(0), ProductFigures{all.Int(0), all.Text(1), all.Text(2), all.Int(3) != 0, all.Int(4),
                                                 all.Int(5), 0, 0});
  all.Done();
}

void ReadSellers(ReportDatabase& database, ReportData* data)
{
  std::map<std::int64_t, ProductFigures> products;
  ReadProducts(database, &products);

  // A day a piece: grouping a month of lines by product in one statement means sorting all of
  // them on one core.
  data->firstSellerDay = data->last.Plus(1 - ReportData::kDaysOfSellers);
  struct Sold {
    std::int64_t cents = 0;
    std::int64_t pieces = 0;
  };
  const size_t days = ReportData::kDaysOfSellers;
  // The days' starts are found here: the workers need not ask the time zone.
  std::vector<std::time_t> starts;
  for (size_t day = 0; day <= days; ++day)
    starts.push_back(data->firstSellerDay.Plus(static_cast<int>(day)).Start());
  std::vector<std::map<std::int64_t, Sold>> byWorker(ParallelWorkers(days));
  ReadInParallel(database,
                 std::string("SELECT productid, sum(") + kLineCents +
                   "), sum(number) FROM trades WHERE date >= ?1 AND date < ?2 GROUP BY productid",
                 days, [&](ReportStatement& statement, size_t piece, size_t worker) {
                   statement.Bind(1, starts[piece]).Bind(2, starts[piece + 1]);
                   while (statement.Step()) {
                     Sold& sold = byWorker[worker][statement.Int(0)];
                     sold.cents += statement.Int(1);
                     sold.pieces += statement.Int(2);
                   }
                   statement.Done();
                 });
  std::map<std::int64_t, bool> hasSold;
  for (const auto& sold : byWorker)
    for (const auto& [id, figures] : sold) {
      auto found = products.find(id);
      if (found == products.end())
        continue;  // a line whose product is gone, left out as everywhere
      found->second.cents += figures.cents;
      found->second.pieces += figures.pieces;
      hasSold[id] = true;
    }
  for (const auto& [id, product] : products)
    if (hasSold.count(id) || (product.onSale && product.stock > 0))
      data->sellers.push_back(product);

  ReportStatement low = database.Prepare(
    "SELECT id FROM products WHERE valid != 0 AND supplies <= ?1 ORDER BY supplies, name, id");
  low.Bind(1, data->reorderLevel);
  while (low.Step())
    data->reorder.push_back(products[low.Int(0)]);
  low.Done();

  ReportStatement value = database.Prepare(
    "SELECT coalesce(sum(CAST(round(prize * 100) AS INTEGER) * max(supplies, 0)), 0), count(*), "
    "coalesce(sum(max(supplies, 0)), 0) FROM products WHERE valid != 0");
  if (value.Step()) {
    data->stockValueCents = value.Int(0);
    data->productsOnSale = value.Int(1);
    data->stockPieces = value.Int(2);
  }
  value.Done();
}

std::vector<ProductFigures> Ranked(std::vector<ProductFigures> products, RankBy by, bool most, size_t count)
{
  auto figure = [by](const ProductFigures& p) { return by == RankBy::kTakings ? p.cents : p.pieces; };
  std::sort(products.begin(), products.end(), [&](const ProductFigures& a, const ProductFigures& b) {
    if (figure(a) != figure(b))
      return most ? figure(a) > figure(b) : figure(a) < figure(b);
    if (a.name != b.name)
      return a.name < b.name;
    return a.id < b.id;
  });
  if (products.size() > count)
    products.resize(count);
  return products;
}

}  // namespace

std::int64_t Takings::AverageCents() const
{
  if (sales <= 0)
    return 0;
  const std::int64_t half = sales / 2;
  return cents >= 0 ? (cents + half) / sales : -((-cents + half) / sales);
}

Takings& Takings::operator+=(const Takings& other)
{
  cents += other.cents;
  sales += other.sales;
  return *this;
}

std::vector<ProductFigures> ReportData::Best(RankBy by, size_t count) const
{
  return Ranked(sellers, by, true, count);
}

std::vector<ProductFigures> ReportData::Slowest(RankBy by, size_t count) const
{
  std::vector<ProductFigures> onSale;
  for (const ProductFigures& product : sellers)
    if (product.onSale)
      onSale.push_back(product);
  return Ranked(std::move(onSale), by, false, count);
}

ResultOf<ReportData> ReadReportData(ReportDatabase& database, const CalendarDay& first, const CalendarDay& last,
                                    int reorderLevel)
{
  ReportData figures;
  ReportData* data = &figures;
  data->first = first;
  data->last = last;
  data->reorderLevel = reorderLevel;

  const std::string filter = MissingProductsFilter(database);
  const std::optional<std::time_t> firstSale = FirstSale(database, filter);

  std::vector<Stretch> stretches;
  stretches.push_back(DaysStretch(first, last, &data->period));
  stretches.push_back(DaysStretch(last, last, &data->lastDay));
  stretches.push_back(DaysStretch(last.Plus(-1), last.Plus(-1), &data->dayBefore));
  AddBars(data, firstSale, &stretches);

  data->firstHourDay = last.Plus(1 - 7 * ReportData::kWeeksOfHours);
  for (CalendarDay day = data->firstHourDay; day <= last; day = day.Plus(1)) {
    const std::array<std::time_t, 25> starts = day.HourStarts();
    for (size_t hour = 0; hour < 24; ++hour)
      stretches.push_back(
        Stretch{starts[hour], starts[hour + 1], &data->hours[static_cast<size_t>(day.Weekday())][hour], nullptr});
  }

  // In the whole shop's file two tills may sell in the same second: a sale is a time at a till.
  const bool tills = LinesNameTheirTill(database);
  AddUp(database, filter, tills ? "date, till" : "date", stretches);
  if (tills)
    ReadTills(database, filter, data);

  ReadSellers(database, data);
  if (database.Failed())
    return Result::Failed(database.Error());
  return figures;
}
