// Writing about two years of selling into a till database for the report's tests.

#include "tests/support/ReportFixture.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "app/Stock.h"

namespace {

class Writer {
public:
  explicit Writer(const std::string& path)
  {
    if (sqlite3_open(path.c_str(), &fDb) != SQLITE_OK)
      throw std::runtime_error("cannot open the fixture database");
    Exec("BEGIN");
  }
  ~Writer()
  {
    Exec("COMMIT");
    sqlite3_close(fDb);
  }

  void Exec(const std::string& sql)
  {
    char* error = nullptr;
    if (sqlite3_exec(fDb, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::string text = error ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error(text + ": " + sql);
    }
  }
  std::int64_t Insert(const std::string& sql)
  {
    Exec(sql);
    return sqlite3_last_insert_rowid(fDb);
  }

private:
  sqlite3* fDb = nullptr;
};

// The text the till stores for a price: two decimals.
std::string PriceText(std::int64_t cents)
{
  char text[32];
  std::snprintf(text, sizeof text, "'%.2f'", static_cast<double>(cents) / 100.0);
  return text;
}

}  // namespace

std::time_t BerlinTime(int year, int month, int day, int hour, int minute, int second)
{
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

ReportFixture::ReportFixture(const std::string& databasePath)
{
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  {
    Stock schema(databasePath.c_str());
  }
  Writer db(databasePath);

  struct Initial {
    const char* name;
    std::int64_t cents;
    std::int64_t stock;
  };
  const Initial initial[] = {
    {"Apfel", 250, 12},  {"Brot", 125, 3},  {"Chips", 99, 0},  {"Dose <Bier> & Co", 29, 40}, {"Eis", 115, 5},
    {"Fisch", 749, 6},   {"Gurke", 65, 9},  {"Honig", 420, 2}, {"Ingwer", 310, -2},          {"Joghurt", 89, 0},
  };
  for (const Initial& p : initial) {
    const std::string barcode = "40" + std::to_string(1000 + fProducts.size());
    const std::int64_t id = db.Insert(
      "INSERT INTO products (name, barcode, comment, prize, supplies, valid, insertdate) VALUES ('" +
      std::string(p.name) + "', '" + barcode + "', '', " + PriceText(p.cents) + ", '" + std::to_string(p.stock) +
      "', '1', '1700000000')");
    fProducts.push_back(Product{id, p.name, barcode, p.cents, p.stock, true});
  }
  // Gurke (6) and Joghurt (9) never sell; Honig (7) sells, then is withdrawn.
  const int sold[] = {0, 1, 2, 3, 4, 5, 7, 8};

  unsigned state = 2024;
  auto next = [&state](unsigned range) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % range;
  };
  auto addLine = [&](std::time_t date, int product, std::int64_t cents, std::int64_t number) {
    const std::string productId = product >= 0 ? std::to_string(fProducts[static_cast<size_t>(product)].id) : "999";
    const std::int64_t id = db.Insert("INSERT INTO trades (productid, prize, date, number) VALUES ('" + productId +
                                      "', " + PriceText(cents) + ", '" + std::to_string(date) + "', '" +
                                      std::to_string(number) + "')");
    fLines.push_back(Line{id, product, cents, number, date});
    return fLines.size() - 1;
  };
  auto sell = [&](std::time_t date) {
    const unsigned lines = 1 + next(3);
    for (unsigned i = 0; i < lines; ++i) {
      const int product = sold[next(8)];
      // Now and then an older price than the product's present one.
      const std::int64_t cents = fProducts[static_cast<size_t>(product)].priceCents + (next(5) == 0 ? -10 : 0);
      addLine(date, product, cents, 1 + next(4));
    }
  };

  std::vector<std::time_t> baskets;
  for (std::time_t day = BerlinTime(2024, 12, 1); day < BerlinTime(2027, 1, 4); day += 86400) {
    std::tm local{};
    localtime_r(&day, &local);
    if (local.tm_year == 126 && local.tm_mon == 11 && local.tm_mday == 25)
      continue;  // the shop was closed
    const bool recent = day >= BerlinTime(2026, 11, 20) || (day >= BerlinTime(2025, 11, 20) && day < BerlinTime(2026, 1, 5));
    const unsigned count = recent ? 1 + next(3) : (next(3) == 0 ? 1 : 0);
    for (unsigned i = 0; i < count; ++i)
      baskets.push_back(BerlinTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 8 + static_cast<int>(next(11)),
                                   static_cast<int>(next(60)), static_cast<int>(i * 7 + next(7))));
  }
  // Both sides of midnight at the turn of a month and of the year, and the days the clocks change
  // (the second half hour of 25.10.2026 02:30 comes twice; 29.3.2026 has no 02:xx).
  for (std::time_t edge : {BerlinTime(2026, 11, 30, 23, 59, 59), BerlinTime(2026, 12, 1, 0, 0, 0),
                           BerlinTime(2026, 12, 31, 23, 59, 59), BerlinTime(2027, 1, 1, 0, 0, 0),
                           BerlinTime(2025, 12, 31, 23, 59, 58), BerlinTime(2026, 3, 29, 3, 0, 0),
                           BerlinTime(2026, 3, 29, 1, 59, 59), BerlinTime(2026, 10, 25, 1, 30) + 3600,
                           BerlinTime(2026, 10, 25, 1, 30) + 7200})
    baskets.push_back(edge);
  for (std::time_t date : baskets)
    sell(date);

  // Abandoned sales: stored, then taken back whole.
  for (int i = 0; i < 5; ++i) {
    const std::time_t date = BerlinTime(2026, 12, 10 + i, 20, 1, 0);
    const size_t line = addLine(date, sold[i], 100, 2);
    db.Exec("DELETE FROM trades WHERE id=" + std::to_string(fLines[line].id));
    fLines.erase(fLines.begin() + static_cast<std::ptrdiff_t>(line));
  }
  // Changed sales: counts changed, a line taken out, lines added to old sales later.
  for (size_t i = 3; i < fLines.size(); i += 37) {
    fLines[i].number += 2;
    db.Exec("UPDATE trades SET number='" + std::to_string(fLines[i].number) + "' WHERE id=" +
            std::to_string(fLines[i].id));
  }
  for (size_t i = fLines.size() - 5; i > 60; i -= 53) {
    db.Exec("DELETE FROM trades WHERE id=" + std::to_string(fLines[i].id));
    fLines.erase(fLines.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (size_t i = 20; i < fLines.size(); i += 61)
    addLine(fLines[i].date, 3, 29, 5);
  // A line of a product that no longer exists, inside a sale and as a sale of its own, and a
  // price written by hand with three decimals (rounded half away from zero: 13 cents).
  addLine(BerlinTime(2027, 1, 2, 9, 0, 0), -1, 500, 1);
  addLine(fLines.back().date, 0, 250, 1);
  addLine(BerlinTime(2027, 1, 2, 9, 30, 0), -1, 700, 1);
  const size_t odd = addLine(BerlinTime(2027, 1, 3, 10, 0, 0), 4, 13, 2);
  db.Exec("UPDATE trades SET prize=0.125 WHERE id=" + std::to_string(fLines[odd].id));

  // Honig is withdrawn after its sales.
  db.Exec("UPDATE products SET valid='0' WHERE id=" + std::to_string(fProducts[7].id));
  fProducts[7].onSale = false;
}
