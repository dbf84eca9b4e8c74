// Test support: random well-formed pointlists. Nodes come in ascending
// byte-wise order of their Boss lines, points in ascending order of their
// numbers, and a comment line closes every node.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace quill {

// One point line and its number.
struct TestPoint {
  int32_t number = 0;
  std::string line;
};

// One node: its Boss line and its points in ascending order.
struct TestNode {
  std::string boss;
  std::vector<TestPoint> points;
};

// A pointlist as its nodes, in ascending order of their Boss lines.
using TestList = std::vector<TestNode>;

// How large a generated list gets.
struct ListShape {
  int max_nodes = 4;
  int max_points = 4;
  int node_pool = 8;     // Boss lines are drawn from this many addresses
  int point_pool = 8;    // point numbers are drawn from 1 to this
  int name_pool = 1000;  // station names are drawn from this many
};

// A shape the property tests draw their lists from, and how many seeds.
struct PropertyRound {
  const char* name;
  ListShape shape;
  int seeds;
};

// Many small lists, and a few with many nodes and points but few names.
inline const PropertyRound kPropertyRounds[] = {{"small", ListShape{}, 300},
                                                {"medium",
                                                 ListShape{.max_nodes = 120,
                                                           .max_points = 25,
                                                           .node_pool = 200,
                                                           .point_pool = 40,
                                                           .name_pool = 3},
                                                 25}};

// A uniformly drawn whole number from `low` to `high`.
inline int Draw(std::mt19937& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}

// The Boss line of address number `n`: nets and nodes of varying digit
// counts, so that byte-wise order differs from numeric order.
inline std::string TestBossLine(int n) {
  return "Boss,2:" + std::to_string(5020 + n % 3) + "/" +
         std::to_string(n * 7 % 1000 + 1);
}

// A point line for point `number` with a station name drawn from the pool.
inline std::string TestPointLine(std::mt19937& rng, const ListShape& shape,
                                 int32_t number) {
  return "Point," + std::to_string(number) + ",Station_" +
         std::to_string(Draw(rng, 1, shape.name_pool)) + ",Town,Sysop_" +
         std::to_string(Draw(rng, 1, 20)) + ",-Unpublished-,9600,XA";
}

// `count` distinct numbers from 1 to `pool`, ascending.
inline std::vector<int> DistinctSorted(std::mt19937& rng, int count, int pool) {
  std::set<int> picked;
  while (static_cast<int>(picked.size()) < std::min(count, pool)) {
    picked.insert(Draw(rng, 1, pool));
  }
  return {picked.begin(), picked.end()};
}

// A random well-formed list of the given shape.
inline TestList RandomList(std::mt19937& rng, const ListShape& shape) {
  std::vector<std::string> bosses;
  for (int n :
       DistinctSorted(rng, Draw(rng, 0, shape.max_nodes), shape.node_pool)) {
    bosses.push_back(TestBossLine(n));
  }
  std::sort(bosses.begin(), bosses.end());
  TestList list;
  for (const std::string& boss : bosses) {
    TestNode node{boss, {}};
    for (int number : DistinctSorted(rng, Draw(rng, 0, shape.max_points),
                                     shape.point_pool)) {
      node.points.push_back({number, TestPointLine(rng, shape, number)});
    }
    list.push_back(node);
  }
  return list;
}

// The list as file bytes with CR LF line ends: a heading comment, each node
// with its points and a closing comment line; ";Point" comments, which do
// not end a node's points, stand among the points now and then.
inline std::string ListBytes(const TestList& list, std::mt19937& rng) {
  std::string bytes = ";A test pointlist\r\n";
  for (const TestNode& node : list) {
    bytes += node.boss + "\r\n";
    for (const TestPoint& point : node.points) {
      if (Draw(rng, 0, 9) == 0) bytes += ";Point remark\r\n";
      bytes += point.line + "\r\n";
    }
    bytes += ";\r\n";
  }
  return bytes;
}

// An edit of a list: points removed, changed and added, whole nodes removed
// and added.
inline TestList Edit(const TestList& list, std::mt19937& rng,
                     const ListShape& shape) {
  TestList edited;
  for (const TestNode& node : list) {
    if (Draw(rng, 0, 9) == 0) continue;  // the node goes
    TestNode copy{node.boss, {}};
    std::map<int32_t, std::string> points;
    for (const TestPoint& p : node.points) {
      switch (Draw(rng, 0, 5)) {
        case 0:  // removed
          break;
        case 1:  // a flag added
          points[p.number] = p.line + ",V34";
          break;
        case 2:  // only the case of one letter differs
          points[p.number] = p.line;
          points[p.number][p.line.find("Town")] = 't';
          break;
        case 3:  // only the first six characters differ
          points[p.number] = "POINT," + p.line.substr(6);
          break;
        default:
          points[p.number] = p.line;
      }
    }
    for (int n = 0; n < 3; ++n) {
      int32_t number = Draw(rng, 1, shape.point_pool + 3);
      if (!points.contains(number)) {
        points[number] = TestPointLine(rng, shape, number);
      }
    }
    for (const auto& [number, line] : points)
      copy.points.push_back({number, line});
    edited.push_back(copy);
  }
  // Nodes from the wider pool that the list lacks come in.
  ListShape wider = shape;
  wider.node_pool = shape.node_pool * 2;
  for (const TestNode& node : RandomList(rng, wider)) {
    bool present = false;
    for (const TestNode& old_node : list) present |= old_node.boss == node.boss;
    if (!present && Draw(rng, 0, 2) == 0) edited.push_back(node);
  }
  std::sort(
      edited.begin(), edited.end(),
      [](const TestNode& a, const TestNode& b) { return a.boss < b.boss; });
  return edited;
}

// The two editions of a property round's seed: a random list, and an edit
// of it or, every third seed, a list drawn on its own.
struct TestPair {
  TestList before;
  TestList after;
};

inline TestPair RandomPair(std::mt19937& rng, const ListShape& shape,
                           int seed) {
  TestPair pair;
  pair.before = RandomList(rng, shape);
  pair.after =
      seed % 3 ? Edit(pair.before, rng, shape) : RandomList(rng, shape);
  return pair;
}

}  // namespace quill
