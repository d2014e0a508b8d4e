// Writing the report page for a period: read the figures, render, put the file in place.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "app/Result.h"
#include "app/report/CalendarDay.h"
#include "app/report/ReportData.h"
#include "app/report/ReportPage.h"

struct ReportRequest {
  std::string database;
  std::string output;  // the page's path
  CalendarDay first;
  CalendarDay last;
  int reorderLevel = 5;
  PageStamp stamp;
  // Opens the temporary file for writing, as open(2) would; empty: open(2) itself. For tests.
  std::function<int(const char* path)> openFile;
};

// The default period: the 31 days up to `today`.
inline constexpr int kDefaultReportDays = 31;

// Reads the figures of the request's period from its database, read-only; failed with SQLite's
// text when the database cannot be read.
ResultOf<ReportData> ReadReport(const ReportRequest& request);
// Renders the figures and writes the page. The page goes to a temporary name beside `output`
// first; every write, the sync and the close are checked, and only a complete page is renamed
// into place, so a failure never replaces a good page with a broken one. Failed with the
// system's text for the file.
Result WriteReportPage(const ReportRequest& request, const ReportData& figures);
// Both, for a caller that need not tell the two failures apart.
Result WriteReport(const ReportRequest& request);

// The file part alone: `contents` written to `path` with the same care.
Result WriteFileInPlace(const std::string& path, const std::string& contents,
                        const std::function<int(const char* path)>& openFile);
