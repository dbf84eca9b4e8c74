#include "stats/axis_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace quill {
namespace {

TEST(AxisScaleTest, FittedToTheDataWithRoundSteps) {
  struct Case {
    int64_t min, max;
    int max_ticks;
    int64_t low, high, step;
  };
  const Case cases[] = {
      // A year of a growing list: the axis holds the data, not 0.
      {1480, 1640, 4, 1450, 1650, 50},
      {117, 120, 4, 116, 121, 1},
      {880, 905, 4, 870, 910, 10},  // 880 on a tick: a step of room below
      // Counts of changes from 0: 0 stays the floor.
      {0, 14, 4, 0, 15, 5},
      {3, 7, 8, 2, 8, 1},
      {1, 3, 4, 0, 4, 1},  // room below 1 ends at 0, never below
      // Flat lines stand in the middle of two round steps either side, four
      // ticks at least.
      {890, 890, 4, 840, 940, 20},
      {1500, 1500, 4, 1400, 1600, 50},
      {7, 7, 4, 5, 9, 1},
      {0, 0, 4, 0, 3, 1},  // no negative counts: the steps go above
      {-5, -5, 4, -7, -3, 1},
      // Negative values and the extremes of 32 bits.
      {-5, 10, 5, -10, 15, 5},
      {-7, -3, 4, -8, -2, 1},
      // A tick count below 1 counts as 1; a step of 10 would give two ticks,
      // 5 three: 2 gives four.
      {0, 7, 0, 0, 8, 2},
      {0, 9, 4, 0, 10, 2},  // a step of 5: only 0, 5 and 10
      {0, 1, 4, 0, 3, 1},
      {INT32_MIN, INT32_MAX, 4, -4000000000, 4000000000, 2000000000},
      // Beyond what an axis reaches: taken as its largest value.
      {INT64_MIN, INT64_MAX, 4, -1500000000000000, 1500000000000000,
       500000000000000},
      {INT64_MAX, INT64_MAX, 4, 960000000000000, 1040000000000000,
       20000000000000},
  };
  for (const Case& c : cases) {
    const AxisScale scale = FitScale(c.min, c.max, c.max_ticks);
    EXPECT_EQ(scale.low, c.low) << c.min << ".." << c.max;
    EXPECT_EQ(scale.high, c.high) << c.min << ".." << c.max;
    EXPECT_EQ(scale.step, c.step) << c.min << ".." << c.max;
  }
}

// However the values fall, the axis holds them, its ends are ticks, it has
// four ticks at least and no more than a few steps beyond the count asked
// for.
TEST(AxisScaleTest, AlwaysHoldsTheValuesOnWholeTicks) {
  for (int64_t min = -30; min <= 1200; min += 7) {
    for (int64_t span : {0, 1, 2, 9, 10, 11, 99, 160, 1001}) {
      for (int ticks : {1, 4, 10}) {
        const int64_t max = min + span;
        const AxisScale s = FitScale(min, max, ticks);
        EXPECT_LE(s.low, min);
        EXPECT_GE(s.high, max);
        EXPECT_LT(s.low, s.high);
        EXPECT_EQ(s.low % s.step, 0);
        EXPECT_EQ(s.high % s.step, 0);
        EXPECT_GE((s.high - s.low) / s.step, 3);
        EXPECT_LE((s.high - s.low) / s.step, std::max(ticks, 3) + 3);
        if (min >= 0) {
          EXPECT_GE(s.low, 0);
        }
      }
    }
  }
}

}  // namespace
}  // namespace quill
