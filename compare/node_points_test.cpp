#include "compare/node_points.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quill {
namespace {

TEST(NodePointsTest, EachNumberKeepsItsFirstLineUntilTheNextNode) {
  NodePoints points;
  StartNodePoints(points);
  // Ordinary numbers, a negative one, 0, the extremes, and multiples of a
  // large power of two, which a plain mask would send to one slot.
  const int32_t numbers[] = {
      1, 2, 7, -3, 0, INT32_MAX, INT32_MIN, 1 << 20, 2 << 20, 3 << 20, 1 << 30};
  int32_t line = 10;
  for (int32_t number : numbers) {
    EXPECT_EQ(FirstLineOf(points, number), 0) << number;
    AddPoint(points, number, line++);
  }
  line = 10;
  for (int32_t number : numbers) {
    EXPECT_EQ(FirstLineOf(points, number), line++) << number;
  }
  EXPECT_EQ(FirstLineOf(points, 3), 0);
  NextNode(points);
  for (int32_t number : numbers) {
    EXPECT_EQ(FirstLineOf(points, number), 0) << number;
  }
}

TEST(NodePointsTest, ANodeOfManyPointsGrowsTheTableAndLosesNone) {
  NodePoints points;
  StartNodePoints(points);
  const size_t first_size = points.slots.size();
  constexpr int32_t kPoints = 20000;
  for (int32_t n = 1; n <= kPoints; ++n) AddPoint(points, n * 3, n + 1);
  EXPECT_GT(points.slots.size(), first_size);
  for (int32_t n = 1; n <= kPoints; ++n) {
    ASSERT_EQ(FirstLineOf(points, n * 3), n + 1) << n;
    ASSERT_EQ(FirstLineOf(points, n * 3 + 1), 0) << n;
  }
  // The next node starts empty in the grown table.
  NextNode(points);
  EXPECT_EQ(FirstLineOf(points, 3), 0);
  AddPoint(points, 3, 99);
  EXPECT_EQ(FirstLineOf(points, 3), 99);
}

TEST(NodePointsTest, TheGenerationsBeginAgainWithoutOldNumbers) {
  NodePoints points;
  StartNodePoints(points);
  AddPoint(points, 5, 2);
  points.generation = UINT32_MAX;  // the last node before the wrap
  AddPoint(points, 6, 3);
  NextNode(points);
  EXPECT_EQ(points.generation, 1u);
  EXPECT_EQ(FirstLineOf(points, 5), 0);
  EXPECT_EQ(FirstLineOf(points, 6), 0);
}

TEST(NodePointsTest, NothingIsFoundBeforeTheStart) {
  NodePoints points;
  EXPECT_EQ(FirstLineOf(points, 1), 0);
  AddPoint(points, 1, 4);  // grows from nothing
  EXPECT_EQ(FirstLineOf(points, 1), 4);
}

}  // namespace
}  // namespace quill
