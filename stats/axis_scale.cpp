#include "stats/axis_scale.h"

#include <algorithm>

namespace quill {
namespace {

// The largest multiple of `step` not above `value`.
int64_t FloorTo(int64_t value, int64_t step) {
  int64_t q = value / step;
  if (q * step > value) --q;
  return q * step;
}

// The smallest multiple of `step` not below `value`.
int64_t CeilTo(int64_t value, int64_t step) {
  int64_t q = value / step;
  if (q * step < value) ++q;
  return q * step;
}

}  // namespace

AxisScale NiceScale(int64_t min, int64_t max, int max_ticks) {
  min = std::min<int64_t>(min, 0);
  max = std::max<int64_t>(max, 0);
  max_ticks = std::max(max_ticks, 1);
  const int64_t span = std::max<int64_t>(max - min, 1);
  // The smallest round step that needs no more than max_ticks steps.
  int64_t step = 1;
  for (int64_t power = 1;; power *= 10) {
    if (span <= power * max_ticks) {
      step = power;
      break;
    }
    if (span <= 2 * power * max_ticks) {
      step = 2 * power;
      break;
    }
    if (span <= 5 * power * max_ticks) {
      step = 5 * power;
      break;
    }
  }
  AxisScale scale;
  scale.step = step;
  // A tick beyond the largest value, so no line runs along the edge.
  scale.low = min < 0 ? CeilTo(min, step) - step : 0;
  scale.high = FloorTo(max, step) + step;
  return scale;
}

}  // namespace quill
