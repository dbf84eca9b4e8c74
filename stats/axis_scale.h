// The value axis of a chart: a range that covers the data and ticks at
// round steps.
#pragma once

#include <cstdint>

namespace quill {

// An axis from `low` to `high` with a tick every `step`; high > low always.
struct AxisScale {
  int64_t low = 0;
  int64_t high = 1;
  int64_t step = 1;
};

// A scale for counts from `min` to `max` (min <= max): it always holds 0,
// its steps are 1, 2 or 5 times a power of ten, its ends fall on ticks with
// a step's room at most beyond the values (low stays at 0 when no value is
// negative), and it has about `max_ticks` (at least 1) steps, never more
// than max_ticks + 2.
AxisScale NiceScale(int64_t min, int64_t max, int max_ticks);

}  // namespace quill
