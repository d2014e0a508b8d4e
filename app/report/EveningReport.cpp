// The evening's report: the last 31 days up to today, written beside the exports.
#include "app/report/EveningReport.h"

#include "app/Config.h"
#include "app/report/ReportFile.h"
#include "kit/kernel/OS.h"

Result WriteEveningReport(const BString& databasePath, const BString& exportPath, const config& settings,
                          const std::function<int(const char* path)>& openFile, const EveningScope& scope)
{
  const std::time_t now = real_time_clock();
  const CalendarDay today = CalendarDay::Of(now);
  ReportRequest request;
  request.database = scope.file.empty() ? std::string(databasePath.String()) : scope.file;
  request.output = std::string(exportPath.String()) + "/" + kEveningReportName;
  // Both ends count, hence the 1: 31 days begin 30 days before today.
  request.first = today.Plus(1 - kDefaultReportDays);
  request.last = today;
  request.reorderLevel = settings.reorderLevel;
  request.stamp = PageStamp{now, true, scope.note};
  request.openFile = openFile;
  return WriteReport(request);
}
