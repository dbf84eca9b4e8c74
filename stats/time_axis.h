// The time axis of the chart: each record placed by its date, the records
// of one day spread within it, gaps in the history found, and ticks at
// calendar boundaries (days, weeks, months or years, as the span and the
// room ask) whose labels differ from each other.
#pragma once

#include <string>
#include <vector>

#include "report/stat_record.h"

namespace quill {

// A labelled tick of the time axis.
struct TimeTick {
  double at = 0;  // on the axis, as TimeLayout::at
  std::string label;
};

// Where the records stand on the time axis.
struct TimeLayout {
  // By their dates, in days since 1 January 1970; false when no date reads
  // as a day, and the records stand one after another by their numbers.
  bool dated = false;
  std::vector<double> at;  // each record's place
  double first = 0;        // the axis' ends
  double last = 1;
  // True before record i when a gap in the history lies between it and
  // record i - 1: far more days than the usual step between runs.
  std::vector<bool> gap_before;
  std::vector<TimeTick> ticks;
};

// Lays out `records` on an axis `width` pixels wide whose labels take
// `char_width` pixels a character: with dates, the axis runs from the
// first record's day to the end of the last one's, a day's k records at
// its k equal shares' middles, and the ticks take the shortest calendar
// step whose labels fit (each tick's label with room beside it). A record
// whose date reads as no day takes the day of the record before it (the
// next one for the first). Without dates, every record that fits is
// labelled with its date text.
TimeLayout LayOutTime(const std::vector<StatRecord>& records, double width,
                      double char_width);

}  // namespace quill
