// A day of the local calendar, the unit in which the report counts takings.
#pragma once

#include <array>
#include <compare>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// A date as the exports count days: the local date of a trade time. The arithmetic on dates is
// pure calendar arithmetic; only Of() and the Start functions ask the local time zone, so a day
// that is 23 or 25 hours long (the clocks changed) is still one day.
struct CalendarDay {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31

  // The local date of a moment.
  static CalendarDay Of(std::time_t time);
  // A date written "YYYY-MM-DD" that exists; nothing for anything else.
  static std::optional<CalendarDay> Parse(std::string_view text);

  // The first local moment of the day, and of each of its hours (the 25th: the next day's
  // start). An hour the clocks skip begins where the next one does.
  std::time_t Start() const;
  std::array<std::time_t, 25> HourStarts() const;

  CalendarDay Plus(int days) const;
  // The first day of the month `months` months on from this day's (negative: back).
  CalendarDay FirstOfMonthPlus(int months) const;
  // The same date a year earlier; the 29th of February becomes the 28th.
  CalendarDay YearBefore() const;
  // Days from 1.1.1970; Monday 0 .. Sunday 6.
  long Serial() const;
  int Weekday() const;

  // "3.1.2027", "3.1." and "1.2027": the German forms, without leading zeros.
  std::string German() const;
  std::string GermanDayMonth() const;
  std::string GermanMonthYear() const;

  auto operator<=>(const CalendarDay&) const = default;
};

// The number of days from `from` to `to`, both counted: 1 for the same day.
long DaysIncluding(const CalendarDay& from, const CalendarDay& to);
