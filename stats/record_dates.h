// The calendar days of the records, read from their date texts, which are
// written in the date form of the locale quill ran under: day, month and
// year as two digits each, in the locale's order, parted by one byte.
#pragma once

#include <cstdint>
#include <vector>

#include "report/stat_record.h"

namespace quill {

// A record whose date text reads as no date.
inline constexpr int64_t kNoDay = INT64_MIN;

// The orders a date text may give its day, month and year in.
enum class DateOrder { kMonthDayYear, kDayMonthYear, kYearMonthDay };

// Days since 1 January 1970 of the date `text` read in `order`: three
// numbers (one or two digits, or four for the year) parted by single bytes
// that are no digits, a two-digit year from 1969 to 2068; kNoDay when it is
// no such date, or no real day (31 April).
int64_t DayOfDate(std::string_view text, DateOrder order);

// The day of each record, all read in one order: the one under which the
// most dates are real days, then with the fewest steps back in time from
// record to record, then with the fewest days between them; at a tie, day
// first for dates parted by '.', year first for '-', else month first (the
// form of the C locale). kNoDay for a date that reads as no day.
std::vector<int64_t> RecordDays(const std::vector<StatRecord>& records);

// The year, month (1 to 12) and day (1 to 31) of a day since 1 January 1970.
struct CivilDate {
  int64_t year;
  int month;
  int day;
};
CivilDate CivilOf(int64_t days);

// Days since 1 January 1970 of a year, month and day.
int64_t DaysOf(int64_t year, int month, int day);

}  // namespace quill
