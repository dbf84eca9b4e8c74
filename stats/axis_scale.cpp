#include "stats/axis_scale.h"

#include <algorithm>

namespace quill {
namespace {

// The fewest steps an axis has: four ticks.
constexpr int64_t kMinSteps = 3;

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

// The smallest round step (1, 2 or 5 times a power of ten) that covers
// `span` in at most `max_ticks` steps.
int64_t RoundStep(int64_t span, int max_ticks) {
  for (int64_t power = 1;; power *= 10) {
    for (int64_t factor : {1, 2, 5}) {
      if (span <= factor * power * max_ticks) return factor * power;
    }
  }
}

// The round step below `step` (a round step above 1).
int64_t SmallerStep(int64_t step) {
  int64_t power = 1;
  while (power * 10 <= step) power *= 10;
  const int64_t factor = step / power;
  if (factor == 1) return power / 2 == 0 ? 1 : power / 2;  // 10 -> 5
  return factor == 5 ? 2 * power : power;                  // 50 -> 20 -> 10
}

}  // namespace

AxisScale FitScale(int64_t min, int64_t max, int max_ticks) {
  max_ticks = std::max(max_ticks, 1);
  min = std::clamp(min, -kMaxAxisValue, kMaxAxisValue);
  max = std::clamp(max, -kMaxAxisValue, kMaxAxisValue);
  AxisScale scale;
  if (min == max) {
    // A flat line: two steps on either side, the step a round share of the
    // value, so that 890 shows as 840 to 940 rather than 0 to 1000.
    const int64_t magnitude = std::max<int64_t>(min < 0 ? -min : min, 1);
    scale.step = RoundStep(std::max<int64_t>(magnitude / 50, 1), 1);
    scale.low = FloorTo(min - 2 * scale.step, scale.step);
    scale.high = CeilTo(max + 2 * scale.step, scale.step);
    if (min >= 0 && scale.low < 0) scale.low = 0;
  } else {
    scale.step = RoundStep(max - min, max_ticks);
    for (;;) {
      scale.low = FloorTo(min, scale.step);
      scale.high = CeilTo(max, scale.step);
      // Room beyond a value that would run along an end, but no negative
      // counts on an axis of counts.
      if (scale.low == min && min != 0) scale.low -= scale.step;
      if (min >= 0 && scale.low < 0) scale.low = 0;
      if (scale.high == max) scale.high += scale.step;
      // At least three steps, four ticks, so that the axis can be read: the
      // next smaller round step where there is one.
      if ((scale.high - scale.low) / scale.step >= kMinSteps ||
          scale.step == 1) {
        break;
      }
      scale.step = SmallerStep(scale.step);
    }
  }
  // A step of 1 that still spans fewer: steps added above.
  while ((scale.high - scale.low) / scale.step < kMinSteps) {
    scale.high += scale.step;
  }
  return scale;
}

}  // namespace quill
