#include "driver/run.h"

#include <gtest/gtest.h>

namespace quill {
namespace {

TEST(ElapsedMsTest, ARunThatPassesMidnightKeepsItsRealLength) {
  struct Case {
    int32_t start_ms, now_ms, elapsed_ms;
  };
  constexpr int32_t kDay = 86400000;
  const Case cases[] = {
      {1000, 1120, 120},           {5000, 5000, 0},
      {kDay - 10, 10, 20},         {kDay - 1500, 0, 1500},
      {43200000, 43212500, 12500},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ElapsedMs(c.start_ms, c.now_ms), c.elapsed_ms)
        << c.start_ms << " -> " << c.now_ms;
  }
}

}  // namespace
}  // namespace quill
