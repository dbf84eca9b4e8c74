// The value axis of a chart panel: a range fitted to the data, with ticks
// at round steps.
#pragma once

#include <cstdint>

namespace quill {

// The largest magnitude an axis reaches.
inline constexpr int64_t kMaxAxisValue = 1'000'000'000'000'000;

// An axis from `low` to `high` with a tick every `step`; high > low always.
struct AxisScale {
  int64_t low = 0;
  int64_t high = 1;
  int64_t step = 1;
};

// A scale fitted to counts from `min` to `max` (min <= max), not forced to
// hold 0: its step is the smallest of 1, 2 or 5 times a power of ten that
// spans the values in at most `max_ticks` (at least 1) steps, or a smaller
// one where that gives fewer than three steps (four ticks, which every axis
// has); its ends fall on ticks, a step beyond the values where a value
// would touch an end, but never below 0 when no value is negative. Equal
// values stand in the middle of two steps either side.
// Counts beyond +-kMaxAxisValue are taken as that value, so that no step or
// end overflows.
AxisScale FitScale(int64_t min, int64_t max, int max_ticks);

}  // namespace quill
