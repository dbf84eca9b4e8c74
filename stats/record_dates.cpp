/*
 * Turns the date texts of records into day numbers without being told the order of day, month and
 * year. ThreeNumbers splits a text, DayOfDate assigns the numbers under one order and checks them,
 * and DaysOf makes the day count, which CivilOf reverses. RecordDays reads the whole history under
 * each order, scores the results with OrderScore and keeps the best. kNoDay marks an unreadable
 * date throughout and must stay out of day arithmetic.
 */
#include "stats/record_dates.h"

#include <cstdlib>
#include <string_view>
#include <utility>

namespace quill {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 2000 is a leap year through the last test, 1900 is not.
bool IsLeap(int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1 to 12, as it indexes the table.
int DaysInMonth(int64_t year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// The three numbers of a date text and how many digits each had; false
// when it is not three numbers parted by single bytes that are no digits.
bool ThreeNumbers(std::string_view text, int64_t (&value)[3],
                  int (&digits)[3]) {
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at >= text.size() || IsDigit(text[at])) return false;
      ++at;
    }
    value[i] = 0;
    digits[i] = 0;
    // Stopping at five digits bounds the value, yet still lets a number that is too long show up
    // as a count above 4.
    while (at < text.size() && IsDigit(text[at]) && digits[i] < 5) {
      value[i] = value[i] * 10 + (text[at] - '0');
      ++digits[i];
      ++at;
    }
    // No digits means two separators in a row, as in "01//04/27", or a text that ends early.
    if (digits[i] == 0 || digits[i] == 3 || digits[i] > 4) return false;
  }
  return at == text.size();
}

// How well the days read in one order follow each other.
struct OrderScore {
  int64_t real = 0;       // dates that are real days
  int64_t backward = 0;   // steps back in time
  int64_t travelled = 0;  // days between records, summed
  // Compares real days first, then steps back, then distance. Equal scores give false, so the
  // order tried earlier stays.
  bool Better(const OrderScore& other) const {
    if (real != other.real) return real > other.real;
    if (backward != other.backward) return backward < other.backward;
    return travelled < other.travelled;
  }
};

}  // namespace

int64_t DaysOf(int64_t year, int month, int day) {
  // Days from civil, after H. Hinnant's algorithm.
  year -= month <= 2 ? 1 : 0;
  // Division truncates toward zero, so 399 is taken off a negative year first: year -1 gives era
  // -1 and year 399 of that era.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  // Months count from March, which puts the leap day at the end of the year. April is month 1:
  // (153 + 2) / 5 = 31 days before it.
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1 March 2000 is the start of era 5: 5 * 146097 - 719468 = 11017.
  return era * 146097 + doe - 719468;
}

CivilDate CivilOf(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  // Takes out the leap days before dividing by 365. The last term holds the final day of an era in
  // year 399: for 146096, (146096 - 100 + 4 - 1) / 365 is 399.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int64_t DayOfDate(std::string_view text, DateOrder order) {
  int64_t value[3];
  int digits[3];
  if (!ThreeNumbers(text, value, digits)) return kNoDay;
  // Positions of year, month and day among the three numbers, set here for month first.
  int y = 2, m = 0, d = 1;
  if (order == DateOrder::kDayMonthYear) {
    d = 0;
    m = 1;
  } else if (order == DateOrder::kYearMonthDay) {
    y = 0;
    m = 1;
    d = 2;
  }
  if (digits[m] > 2 || digits[d] > 2) return kNoDay;
  int64_t year = value[y];
  // Two digits: 69 to 99 are 1969 to 1999, 00 to 68 are 2000 to 2068.
  if (digits[y] <= 2) year += year >= 69 ? 1900 : 2000;
  const int64_t month = value[m];
  const int64_t day = value[d];
  // The month is tested before DaysInMonth uses it as an index.
  if (month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, static_cast<int>(month))) {
    return kNoDay;
  }
  return DaysOf(year, static_cast<int>(month), static_cast<int>(day));
}

std::vector<int64_t> RecordDays(const std::vector<StatRecord>& records) {
  // The preferred order at a tie, by the first separator met.
  DateOrder preferred = DateOrder::kMonthDayYear;
  for (const StatRecord& record : records) {
    const std::string_view text = record.date_text.view();
    const size_t separator = text.find_first_not_of("0123456789");
    if (separator == std::string_view::npos || separator == 0) continue;
    if (text[separator] == '.') preferred = DateOrder::kDayMonthYear;
    if (text[separator] == '-') preferred = DateOrder::kYearMonthDay;
    break;
  }
  // The preferred order comes first and so wins ties; its second turn scores the same and changes
  // nothing.
  const DateOrder orders[] = {preferred, DateOrder::kMonthDayYear,
                              DateOrder::kDayMonthYear,
                              DateOrder::kYearMonthDay};
  std::vector<int64_t> best;
  OrderScore best_score;
  for (DateOrder order : orders) {
    std::vector<int64_t> days;
    days.reserve(records.size());
    OrderScore score;
    int64_t last = kNoDay;
    for (const StatRecord& record : records) {
      const int64_t day = DayOfDate(record.date_text.view(), order);
      days.push_back(day);
      // `last` skips unreadable dates, so the next real day is measured from the real day before
      // them.
      if (day == kNoDay) continue;
      ++score.real;
      if (last != kNoDay) {
        if (day < last) ++score.backward;
        score.travelled += std::llabs(day - last);
      }
      last = day;
    }
    // The first order is taken even with no real day, so the result has one entry per record.
    if (best.empty() || score.Better(best_score)) {
      best = std::move(days);
      best_score = score;
    }
  }
  return best;
}

}  // namespace quill
