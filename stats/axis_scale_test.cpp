#include "stats/axis_scale.h"

#include <gtest/gtest.h>

namespace quill {
namespace {

TEST(AxisScaleTest, RoundStepsAndRoomAboveTheValues) {
  struct Case {
    int64_t min, max;
    int max_ticks;
    int64_t low, high, step;
  };
  const Case cases[] = {
      {0, 0, 8, 0, 1, 1},  // nothing to show: still a step
      {120, 1540, 8, 0, 1600, 200},
      {100, 100, 8, 0, 120, 20},  // one value, or all equal
      {1600, 1600, 8, 0, 1800, 200},
      {3, 7, 8, 0, 8, 1},
      {-5, 10, 5, -10, 15, 5},
      {-7, -3, 4, -8, 2, 2},
      {0, 7, 0, 0, 10, 10},  // a tick count below 1 counts as 1
      {0, INT32_MAX, 8, 0, 2500000000, 500000000},
      {INT32_MIN, INT32_MAX, 8, -3000000000, 3000000000, 1000000000},
  };
  for (const Case& c : cases) {
    const AxisScale scale = NiceScale(c.min, c.max, c.max_ticks);
    EXPECT_EQ(scale.low, c.low) << c.min << ".." << c.max;
    EXPECT_EQ(scale.high, c.high) << c.min << ".." << c.max;
    EXPECT_EQ(scale.step, c.step) << c.min << ".." << c.max;
  }
}

}  // namespace
}  // namespace quill
