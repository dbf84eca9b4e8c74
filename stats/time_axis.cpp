#include "stats/time_axis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "stats/record_dates.h"

namespace quill {
namespace {

// Room beside each label, in pixels.
constexpr double kLabelGap = 16;

constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr",
                                        "May", "Jun", "Jul", "Aug",
                                        "Sep", "Oct", "Nov", "Dec"};

enum class Unit { kDay, kWeek, kMonth, kYear };

// A step of the ticks: `count` units.
struct Step {
  Unit unit;
  int count;
};

// Shortest first.
constexpr Step kSteps[] = {
    {Unit::kDay, 1},   {Unit::kDay, 2},   {Unit::kWeek, 1},   {Unit::kWeek, 2},
    {Unit::kMonth, 1}, {Unit::kMonth, 2}, {Unit::kMonth, 3},  {Unit::kMonth, 6},
    {Unit::kYear, 1},  {Unit::kYear, 2},  {Unit::kYear, 5},   {Unit::kYear, 10},
    {Unit::kYear, 20}, {Unit::kYear, 50}, {Unit::kYear, 100},
};

std::string DayLabel(int64_t day) {
  const CivilDate date = CivilOf(day);
  return std::to_string(date.day) + " " + std::string(kMonths[date.month - 1]) +
         " " + std::to_string(date.year);
}

std::string Label(int64_t day, Unit unit) {
  const CivilDate date = CivilOf(day);
  switch (unit) {
    case Unit::kDay:
    case Unit::kWeek:
      return DayLabel(day);
    case Unit::kMonth:
      return std::string(kMonths[date.month - 1]) + " " +
             std::to_string(date.year);
    case Unit::kYear:
      return std::to_string(date.year);
  }
  return DayLabel(day);
}

// Whether `day` starts a step: a day, a Monday, the first of a month, 1
// January, every `count` of them counted from 1970.
bool StartsStep(int64_t day, const Step& step) {
  const CivilDate date = CivilOf(day);
  switch (step.unit) {
    case Unit::kDay:
      return day % step.count == 0;
    case Unit::kWeek: {
      // 5 January 1970 was a Monday.
      const int64_t since_monday = day - 4;
      const int64_t week =
          since_monday >= 0 ? since_monday / 7 : (since_monday - 6) / 7;
      return since_monday - week * 7 == 0 && week % step.count == 0;
    }
    case Unit::kMonth:
      return date.day == 1 && (date.month - 1) % step.count == 0;
    case Unit::kYear:
      return date.day == 1 && date.month == 1 && date.year % step.count == 0;
  }
  return false;
}

// The next day that may start a step after `day`, skipping what cannot.
int64_t NextCandidate(int64_t day, const Step& step) {
  if (step.unit == Unit::kDay || step.unit == Unit::kWeek) return day + 1;
  const CivilDate date = CivilOf(day);
  if (step.unit == Unit::kMonth || date.month < 12) {
    return date.month == 12 ? DaysOf(date.year + 1, 1, 1)
                            : DaysOf(date.year, date.month + 1, 1);
  }
  return DaysOf(date.year + 1, 1, 1);
}

// The ticks of `step` from day `first` to day `last`; false, with none,
// when their labels do not fit `width` pixels.
bool TicksOf(const Step& step, int64_t first, int64_t last, double width,
             double char_width, std::vector<TimeTick>& ticks) {
  ticks.clear();
  const double per_day =
      width / static_cast<double>(std::max<int64_t>(last - first, 1));
  double previous_x = 0;
  double previous_half = 0;
  for (int64_t day = first; day <= last; day = NextCandidate(day, step)) {
    if (!StartsStep(day, step)) continue;
    const std::string label = Label(day, step.unit);
    const double half = static_cast<double>(label.size()) * char_width / 2;
    const double x = static_cast<double>(day - first) * per_day;
    if (!ticks.empty() && x - previous_x < previous_half + half + kLabelGap) {
      ticks.clear();
      return false;
    }
    ticks.push_back({static_cast<double>(day), label});
    previous_x = x;
    previous_half = half;
  }
  return true;
}

// The usual step between runs: the median of the days between records on
// different days; 0 when there are none.
int64_t UsualStep(const std::vector<int64_t>& days) {
  std::vector<int64_t> steps;
  for (size_t i = 1; i < days.size(); ++i) {
    if (days[i] != days[i - 1])
      steps.push_back(std::llabs(days[i] - days[i - 1]));
  }
  if (steps.empty()) return 0;
  std::nth_element(steps.begin(), steps.begin() + steps.size() / 2,
                   steps.end());
  return steps[steps.size() / 2];
}

// The layout without dates: one record after another.
TimeLayout ByNumbers(const std::vector<StatRecord>& records, double width,
                     double char_width) {
  TimeLayout layout;
  const size_t n = records.size();
  layout.first = -0.5;
  layout.last = static_cast<double>(n) - 0.5;
  layout.gap_before.assign(n, false);
  size_t widest = 1;
  for (size_t i = 0; i < n; ++i) {
    layout.at.push_back(static_cast<double>(i));
    widest = std::max<size_t>(widest, records[i].date_text.size());
  }
  const double slot = width / static_cast<double>(n);
  const size_t every = std::max<size_t>(
      1, static_cast<size_t>((widest * char_width + kLabelGap) / slot) + 1);
  for (size_t i = 0; i < n; i += every) {
    layout.ticks.push_back(
        {static_cast<double>(i), std::string(records[i].date_text.view())});
  }
  return layout;
}

}  // namespace

TimeLayout LayOutTime(const std::vector<StatRecord>& records, double width,
                      double char_width) {
  std::vector<int64_t> days = RecordDays(records);
  const auto known = std::find_if(days.begin(), days.end(),
                                  [](int64_t d) { return d != kNoDay; });
  if (known == days.end()) return ByNumbers(records, width, char_width);
  // A date that reads as no day takes the day of the record before it.
  int64_t carried = *known;
  for (int64_t& day : days) {
    if (day == kNoDay) {
      day = carried;
    } else {
      carried = day;
    }
  }
  TimeLayout layout;
  layout.dated = true;
  const size_t n = records.size();
  // The records of one day at the middles of its equal shares, in order.
  std::vector<int64_t> sorted = days;
  std::sort(sorted.begin(), sorted.end());
  std::vector<size_t> seen(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const auto range = std::equal_range(sorted.begin(), sorted.end(), days[i]);
    const size_t share = static_cast<size_t>(range.first - sorted.begin());
    const size_t on_day = static_cast<size_t>(range.second - range.first);
    const size_t j = seen[share]++;
    layout.at.push_back(static_cast<double>(days[i]) +
                        (static_cast<double>(j) + 0.5) /
                            static_cast<double>(on_day));
  }
  // From the first record's day to the end of the last one's, and a little
  // room beyond, so that no record stands on the value axis.
  const int64_t first_day = sorted.front();
  const int64_t last_day = sorted.back() + 1;
  const double room =
      std::max(0.25, 0.015 * static_cast<double>(last_day - first_day));
  layout.first = static_cast<double>(first_day) - room;
  layout.last = static_cast<double>(last_day) + room;
  const auto first = static_cast<int64_t>(std::ceil(layout.first));
  const auto last = static_cast<int64_t>(std::floor(layout.last));
  // A gap: more than two and a half usual steps, and more than two days.
  const int64_t usual = UsualStep(days);
  layout.gap_before.assign(n, false);
  for (size_t i = 1; i < n; ++i) {
    const int64_t apart = std::llabs(days[i] - days[i - 1]);
    layout.gap_before[i] = usual > 0 && apart > 2 && 2 * apart > 5 * usual;
  }
  for (const Step& step : kSteps) {
    if (TicksOf(step, first, last, width, char_width, layout.ticks) &&
        !layout.ticks.empty()) {
      break;
    }
  }
  // Too narrow for two labels of any step: the first day alone.
  if (layout.ticks.empty()) {
    layout.ticks.push_back(
        {static_cast<double>(first_day), DayLabel(first_day)});
  }
  return layout;
}

}  // namespace quill
