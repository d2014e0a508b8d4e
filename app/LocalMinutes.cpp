// The local date and time of moments as the export writes them, worked out once a minute.

#include "app/LocalMinutes.h"

#include "app/ExportFormat.h"

namespace {

// Keeps the local texts of one minute and works them out again only when a moment falls in
// another. The reference At returns is to that single cached entry, so the next call may overwrite
// it.
std::int64_t MinuteStart(std::int64_t seconds)
{
  // The remainder takes the sign of seconds: -30 gives -30, raised to 30, so the minute starts at
  // -60, not 0.
  const std::int64_t rest = seconds % 60;
  return seconds - (rest < 0 ? rest + 60 : rest);
}

}  // namespace

const LocalMinutes::Minute& LocalMinutes::At(std::int64_t seconds)
{
  const std::int64_t start = MinuteStart(seconds);
  // Without fValid, a first call for seconds 0 to 59 would match the initial start of 0 and return
  // empty texts.
  if (fValid && start == fMinute.start)
    return fMinute;
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&when, &local);
  fMinute.start = start;
  fMinute.year = local.tm_year;
  fMinute.dayOfYear = local.tm_yday;
  std::string& date = fMinute.date;
  date.clear();
  exportformat::AppendInteger(date, local.tm_mday);
  date += '.';
  exportformat::AppendInteger(date, local.tm_mon + 1);
  date += '.';
  exportformat::AppendInteger(date, std::int64_t(local.tm_year) + 1900);
  std::string& dateTime = fMinute.dateTime;
  dateTime = date;
  dateTime += ' ';
  exportformat::AppendInteger(dateTime, local.tm_hour);
  dateTime += ':';
  exportformat::AppendInteger(dateTime, local.tm_min);
  fValid = true;
  return fMinute;
}
