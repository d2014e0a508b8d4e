// ReportFixture: a till database of about two years of selling, and a plain list of what it holds.

#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// A till database of about two years of selling, for the report's tests, together with a plain
// list of what it holds, from which a test reckons the report's figures its own way. The sales
// run from 1.12.2024 to 3.1.2027 (Berlin time; the constructor sets TZ) with withdrawn products,
// abandoned sales (stored, then deleted), changed sales (counts changed, lines removed, lines
// added days later), lines of a product that no longer exists, sales on both sides of midnight
// at the turn of a month and of the year, on the days the clocks change, and no sale on
// 25.12.2026. Written as the till writes its rows: prices as two-decimal text.
class ReportFixture {
public:
  struct Product {
    std::int64_t id;
    std::string name;
    std::string barcode;
    std::int64_t priceCents;
    std::int64_t stock;
    bool onSale;
  };
  // A sale line as it is stored at the end; product -1: a product the table does not hold.
  struct Line {
    std::int64_t id;
    int product;  // index into Products(), or -1
    std::int64_t priceCents;
    std::int64_t number;
    std::time_t date;
  };

  explicit ReportFixture(const std::string& databasePath);

  const std::vector<Product>& Products() const { return fProducts; }
  const std::vector<Line>& Lines() const { return fLines; }

private:
  std::vector<Product> fProducts;
  std::vector<Line> fLines;
};

// A local moment in Berlin: year, month, day, hour, minute, second (isdst chosen by mktime).
std::time_t BerlinTime(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);
