// The owner's report as one self-contained HTML page.
#pragma once

#include <ctime>
#include <string>

#include "app/report/ReportData.h"

// Written when, and whether the report's last day is today (its figures are then "Heute" and
// "Gestern").
struct PageStamp {
  std::time_t written = 0;
  bool lastDayIsToday = true;
  // A line said under the heading, e.g. that the page holds only this till's sales; "" none.
  std::string note;
};

// The page: German throughout, inline CSS and SVG, no script and nothing loaded from anywhere.
// Each section is a printed A4 page of its own; on a phone's width nothing is wider than the
// screen. The bar charts keep their texts at a fixed size and stretch only their bars.
std::string RenderReportPage(const ReportData& data, const PageStamp& stamp);

// The colours and heights of the charts' bars, for the tests that find the bars by their pixels.
inline constexpr const char* kBarColour = "#1f6f43";
inline constexpr const char* kYearBeforeColour = "#e0a030";
inline constexpr int kBarPixels = 11;
inline constexpr int kYearBeforePixels = 8;
