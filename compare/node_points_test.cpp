#include "compare/node_points.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace quill {
namespace {

// Adds `numbers` on lines 10, 11, ... and checks that each is found with
// its line and that numbers between them are not; then that the next node
// has none of them.
void ExpectEachFound(NodePoints& points, const std::vector<int32_t>& numbers) {
  int32_t line = 10;
  for (int32_t number : numbers) {
    ASSERT_EQ(FirstLineOf(points, number), 0) << number;
    AddPoint(points, number, line++);
  }
  line = 10;
  for (int32_t number : numbers) {
    ASSERT_EQ(FirstLineOf(points, number), line++) << number;
  }
  NextNode(points);
  for (int32_t number : numbers) {
    ASSERT_EQ(FirstLineOf(points, number), 0) << number;
  }
}

TEST(NodePointsTest, EachNumberKeepsItsFirstLineUntilTheNextNode) {
  NodePoints points;
  StartNodePoints(points);
  const std::vector<std::vector<int32_t>> nodes = {
      // Ascending: the run alone.
      {-3, 0, 1, 2, 7, 1 << 20, INT32_MAX},
      // Out of order after three: the table, with the extremes and
      // multiples of a large power of two, which a plain mask would send
      // to one slot.
      {1, 2, 7, -3, 0, INT32_MAX, INT32_MIN, 1 << 20, 2 << 20, 3 << 20},
      // Ascending again after a node in the table.
      {4, 5, 6},
      {9, 8},
  };
  for (const std::vector<int32_t>& node : nodes) {
    SCOPED_TRACE(node.size());
    ExpectEachFound(points, node);
    EXPECT_EQ(FirstLineOf(points, 3), 0);
  }
}

TEST(NodePointsTest, ANodeOfManyPointsGrowsItsRoomAndLosesNone) {
  constexpr int32_t kPoints = 20000;
  std::vector<int32_t> ascending, descending, ascending_then_one_back;
  for (int32_t n = 1; n <= kPoints; ++n) {
    ascending.push_back(n * 3);
    descending.push_back((kPoints - n) * 3);
    ascending_then_one_back.push_back(n * 3);
  }
  ascending_then_one_back.push_back(1);  // moves 20,000 numbers at once
  NodePoints points;
  StartNodePoints(points);
  for (const auto* node : {&ascending, &descending, &ascending_then_one_back}) {
    ExpectEachFound(points, *node);
  }
}

// As the edition check adds them: a number below all the node has had
// with AddDescendingPoint, one above all with AddAscendingPoint, any other
// with AddPoint; each is then found on its line, the numbers between them
// are not, and the next node has none of them.
void ExpectEachFoundInAnyOrder(NodePoints& points,
                               const std::vector<int32_t>& numbers) {
  int32_t line = 10;
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int32_t number = numbers[i];
    ASSERT_EQ(FirstLineOf(points, number), 0) << number;
    bool below = i > 0, above = i > 0;
    for (size_t j = 0; j < i; ++j) {
      below &= number < numbers[j];
      above &= number > numbers[j];
    }
    if (below) {
      AddDescendingPoint(points, number, line++);
    } else if (above) {
      AddAscendingPoint(points, number, line++);
    } else {
      AddPoint(points, number, line++);
    }
  }
  const std::set<int32_t> added(numbers.begin(), numbers.end());
  line = 10;
  for (int32_t number : numbers) {
    ASSERT_EQ(FirstLineOf(points, number), line++) << number;
    if (added.count(number + 1) == 0) {
      ASSERT_EQ(FirstLineOf(points, number + 1), 0) << number + 1;
    }
  }
  NextNode(points);
  for (int32_t number : numbers) {
    ASSERT_EQ(FirstLineOf(points, number), 0) << number;
  }
}

TEST(NodePointsTest, NumbersInReverseStayARunUntilOneFallsBetween) {
  std::vector<int32_t> reverse;  // past the run's first room
  for (int32_t n = 3000; n > 0; --n) reverse.push_back(n * 2);
  std::vector<int32_t> reverse_then_between = reverse;
  reverse_then_between.push_back(3001);
  std::vector<int32_t> reverse_then_above = reverse;
  reverse_then_above.push_back(7000);
  const std::vector<std::vector<int32_t>> nodes = {
      reverse,
      {8, 4, 2},
      // Ascending after a node in reverse: a run again, with its room.
      {2, 4, 6, 8},
      reverse_then_between,
      {8, 4, 2},
      reverse_then_above,
      // Up, then below every number: out of order, into the table.
      {4, 6, 2, 0},
      {6},
  };
  NodePoints points;
  StartNodePoints(points);
  for (const std::vector<int32_t>& node : nodes) {
    SCOPED_TRACE(node.size());
    ExpectEachFoundInAnyOrder(points, node);
  }
}

TEST(NodePointsTest, TheGenerationsBeginAgainWithoutOldNumbers) {
  NodePoints points;
  StartNodePoints(points);
  AddPoint(points, 9, 2);
  AddPoint(points, 5, 3);  // into the table, in generation 1
  NextNode(points);
  points.generation = UINT32_MAX;  // the last node before the wrap
  AddPoint(points, 9, 2);
  AddPoint(points, 6, 3);
  NextNode(points);
  EXPECT_EQ(points.generation, 1u);
  AddPoint(points, 9, 4);
  AddPoint(points, 2, 5);  // into the table again
  EXPECT_EQ(FirstLineOf(points, 5), 0);
  EXPECT_EQ(FirstLineOf(points, 6), 0);
  EXPECT_EQ(FirstLineOf(points, 9), 4);
}

TEST(NodePointsTest, AnUnstartedRecordStartsOnItsFirstNumber) {
  NodePoints points;
  EXPECT_EQ(FirstLineOf(points, 1), 0);
  AddAscendingPoint(points, 1, 4);
  AddPoint(points, 0, 5);
  EXPECT_EQ(FirstLineOf(points, 1), 4);
  EXPECT_EQ(FirstLineOf(points, 0), 5);
}

}  // namespace
}  // namespace quill
