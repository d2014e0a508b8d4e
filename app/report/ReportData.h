// The figures of the owner's report, read from the till's database by SQL aggregates.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Result.h"
#include "app/report/CalendarDay.h"

class ReportDatabase;

// Takings in whole cents and the number of sales (baskets) they came from. A line counts as
// the till counts it: its price rounded to the cent, times its count.
struct Takings {
  std::int64_t cents = 0;
  std::int64_t sales = 0;

  // The average sale in cents, rounded to the nearest cent; 0 without sales.
  std::int64_t AverageCents() const;
  Takings& operator+=(const Takings& other);
  bool operator==(const Takings&) const = default;
};

// One bar of a chart: the takings in cents of a day or a month, and of the same stretch a year
// before where the database reaches back that far.
struct PeriodBar {
  CalendarDay first;
  CalendarDay last;
  std::int64_t cents = 0;
  std::optional<std::int64_t> yearBeforeCents;
};

// What a product sold over the last 30 days of the report.
struct ProductFigures {
  std::int64_t id = 0;
  std::string name;
  std::string barcode;
  bool onSale = true;
  std::int64_t stock = 0;
  std::int64_t priceCents = 0;
  std::int64_t cents = 0;   // takings
  std::int64_t pieces = 0;  // pieces sold
};

enum class RankBy { kTakings, kPieces };

// One till's figures in a shop of several.
struct TillFigures {
  std::string name;
  Takings lastDay;
  Takings dayBefore;
  Takings period;
  bool operator==(const TillFigures&) const = default;
};

struct ReportData {
  static constexpr int kDaysOfSellers = 30;
  static constexpr int kWeeksOfHours = 8;
  static constexpr int kMonths = 13;

  CalendarDay first;  // the report's period, both days included
  CalendarDay last;
  int reorderLevel = 5;

  Takings period;
  Takings lastDay;
  Takings dayBefore;
  // Each till's share, by name, when the lines name their till (the whole shop's file) and
  // more than one till sold; empty otherwise.
  std::vector<TillFigures> tills;
  std::vector<PeriodBar> days;    // each day of the period
  std::vector<PeriodBar> months;  // the 13 months up to the last day, the last one up to it
  CalendarDay firstHourDay;       // the first of the 8 weeks of busy hours
  std::array<std::array<std::int64_t, 24>, 7> hours{};  // cents by weekday (Monday 0) and hour

  // Every product that sold in the last 30 days, and every product on sale with stock that did
  // not; in id order.
  std::vector<ProductFigures> sellers;
  CalendarDay firstSellerDay;
  // Products on sale with stock at or below the reorder level: lowest stock first.
  std::vector<ProductFigures> reorder;

  // Price times stock of the products on sale (stock below zero counts as none).
  std::int64_t stockValueCents = 0;
  std::int64_t stockPieces = 0;
  std::int64_t productsOnSale = 0;

  // The best (most first) or slowest (least first) `count` sellers; the slowest only among the
  // products on sale. Ties go by name.
  std::vector<ProductFigures> Best(RankBy by, size_t count) const;
  std::vector<ProductFigures> Slowest(RankBy by, size_t count) const;
};

// Reads the figures of the period first..last (first <= last); failed with the database's reason
// when it cannot be read.
ResultOf<ReportData> ReadReportData(ReportDatabase& database, const CalendarDay& first, const CalendarDay& last,
                                    int reorderLevel);
