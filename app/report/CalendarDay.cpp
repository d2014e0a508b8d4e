// Local calendar days: conversions from and to moments, and date arithmetic.
#include "app/report/CalendarDay.h"

#include <charconv>

namespace {

// Days from 1.1.1970 to a civil date and back (the proleptic Gregorian calendar).
long SerialOf(int year, int month, int day)
{
  // Years are counted from March, so that a leap day is the last day of its year and shifts no
  // later month.
  const long y = year - (month <= 2 ? 1 : 0);
  // Division truncates towards zero; the 399 makes it round down for negative years, so that
  // yearOfEra stays within 0..399.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yearOfEra = y - era * 400;
  // Days before the month, with March as 0: the 1st of April gives (153 + 2) / 5 = 31.
  const long dayOfYear = (153L * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 400 years have 146097 days; the last term shifts the count so that 1.1.1970 gives 0.
  return era * 146097 + dayOfEra - 719468;
}

CalendarDay DayOfSerial(long serial)
{
  serial += 719468;
  const long era = (serial >= 0 ? serial : serial - 146096) / 146097;
  const long dayOfEra = serial - era * 146097;
  // The leap days come out before the division: dayOfEra 1460 is a 29th of February and gives 1459
  // / 365 = 3, where 1460 / 365 would already say year 4.
  const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

int DaysInMonth(int year, int month)
{
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::optional<int> Digits(std::string_view text)
{
  int value = 0;
  // from_chars alone would accept a leading minus.
  for (char c : text)
    if (c < '0' || c > '9')
      return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

std::time_t LocalMoment(const CalendarDay& date, int hour)
{
  std::tm parts{};
  parts.tm_year = date.year - 1900;
  parts.tm_mon = date.month - 1;
  parts.tm_mday = date.day;
  parts.tm_hour = hour;
  // Negative leaves it to mktime to find out whether summer time applies.
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

}  // namespace

CalendarDay CalendarDay::Of(std::time_t time)
{
  std::tm parts{};
  localtime_r(&time, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

std::optional<CalendarDay> CalendarDay::Parse(std::string_view text)
{
  if (text.size() != 10 || text[4] != '-' || text[7] != '-')
    return std::nullopt;
  const auto year = Digits(text.substr(0, 4));
  const auto month = Digits(text.substr(5, 2));
  const auto day = Digits(text.substr(8, 2));
  // The month's range must be tested before DaysInMonth, which uses it as an index.
  if (!year || !month || !day || *year < 1970 || *month < 1 || *month > 12 || *day < 1 ||
      *day > DaysInMonth(*year, *month))
    return std::nullopt;
  return CalendarDay{*year, *month, *day};
}

std::time_t CalendarDay::Start() const
{
  return LocalMoment(*this, 0);
}

std::array<std::time_t, 25> CalendarDay::HourStarts() const
{
  std::array<std::time_t, 25> starts{};
  for (int hour = 0; hour < 24; ++hour)
    starts[static_cast<size_t>(hour)] = LocalMoment(*this, hour);
  // Taken from the next date, not as 24 hours later, so that the last hour also ends correctly on
  // a day of 23 or 25 hours.
  starts[24] = Plus(1).Start();
  // mktime moves a skipped hour forward, possibly past the next hour's start; the hours must
  // not overlap.
  for (size_t hour = 23; hour > 0; --hour)
    if (starts[hour] > starts[hour + 1])
      starts[hour] = starts[hour + 1];
  return starts;
}

CalendarDay CalendarDay::Plus(int days) const
{
  // The detour over the serial number carries across month and year ends: 28.2.2027 plus 1 is
  // 1.3.2027.
  return DayOfSerial(Serial() + days);
}

CalendarDay CalendarDay::FirstOfMonthPlus(int months) const
{
  // Months counted from year 0: January 2027 less one month is 24324 - 1 = 24323, which splits
  // into year 2026 and month 12.
  const int index = year * 12 + (month - 1) + months;
  const int y = index >= 0 ? index / 12 : (index - 11) / 12;
  return {y, index - y * 12 + 1, 1};
}

CalendarDay CalendarDay::YearBefore() const
{
  const int days = DaysInMonth(year - 1, month);
  return {year - 1, month, day > days ? days : day};
}

long CalendarDay::Serial() const
{
  return SerialOf(year, month, day);
}

int CalendarDay::Weekday() const
{
  // 1.1.1970 was a Thursday.
  const long weekday = (Serial() + 3) % 7;
  // The remainder takes the sign of the dividend: serial -4 gives -1, which becomes 6, a Sunday.
  return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}

std::string CalendarDay::German() const
{
  return GermanDayMonth() + std::to_string(year);
}

std::string CalendarDay::GermanDayMonth() const
{
  return std::to_string(day) + "." + std::to_string(month) + ".";
}

std::string CalendarDay::GermanMonthYear() const
{
  return std::to_string(month) + "." + std::to_string(year);
}

long DaysIncluding(const CalendarDay& from, const CalendarDay& to)
{
  // Counts dates rather than seconds, so a clock change in between does not matter; 0 or less when
  // `to` lies before `from`.
  return to.Serial() - from.Serial() + 1;
}
