// Test support: the one generator of random pointlists for every test
// that needs them. A list comes well formed (nodes in ascending byte-wise
// order of their Boss lines, points in ascending order of their numbers, a
// comment line closing every node); Disturb breaks its layout on request,
// and ListBytes writes it in any of the forms a list comes in (line ends,
// no last line end, bytes 26, open nodes).
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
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
  int sysop_pool = 20;   // sysop names are drawn from this many
  // Point lines of the keywords "Hold", "Pvt", "Down" or none, in percent;
  // the others say "Point".
  int status_percent = 0;
  // Boss lines that carry the node's own fields after the address, in
  // percent; an edit changes them now and then.
  int boss_field_percent = 0;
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

// Lists of up to 20 MB, most of them of several MB: two ranges or more
// for a whole run on every processor.
inline constexpr ListShape kLargeLists{.max_nodes = 3000,
                                       .max_points = 300,
                                       .node_pool = 3000,
                                       .point_pool = 400,
                                       .name_pool = 200,
                                       .sysop_pool = 300,
                                       .status_percent = 10};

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
  std::string keyword = "Point";
  if (shape.status_percent > 0 && Draw(rng, 0, 99) < shape.status_percent) {
    static const char* const kStatuses[] = {"", "Hold", "Pvt", "Down"};
    keyword = kStatuses[Draw(rng, 0, 3)];
  }
  return keyword + "," + std::to_string(number) + ",Station_" +
         std::to_string(Draw(rng, 1, shape.name_pool)) + ",Town,Sysop_" +
         std::to_string(Draw(rng, 1, shape.sysop_pool)) +
         ",-Unpublished-,9600,XA";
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
    if (shape.boss_field_percent > 0 &&
        Draw(rng, 0, 99) < shape.boss_field_percent) {
      bosses.back() += ",Node_BBS,Town,Sysop_" +
                       std::to_string(Draw(rng, 1, shape.sysop_pool)) + ",1";
    }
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

// How a list's lines end: CR LF, CR, LF, or any of them line by line.
enum class LineEnds : uint8_t { kCrLf, kCr, kLf, kMixed };

// The form ListBytes writes a list in.
struct ByteForm {
  LineEnds ends = LineEnds::kCrLf;
  bool unended = false;     // no line end after the last line
  int eof_bytes = 0;        // bytes 26 put in at random places
  int open_percent = 0;     // nodes without a closing comment line
  int remark_percent = 10;  // ";Point" remarks before a point line
  // Other comments and empty lines among a node's points, which end
  // nothing either, in percent of the point lines.
  int comment_percent = 0;
};

// The list as file bytes: a heading comment, each node with its points and
// a closing comment line; ";Point" comments, which do not end a node's
// points, stand among the points now and then. `form` says how the lines
// end and what else comes in.
inline std::string ListBytes(const TestList& list, std::mt19937& rng,
                             const ByteForm& form = {}) {
  std::string bytes;
  auto line = [&](std::string_view text) {
    bytes += text;
    LineEnds ends = form.ends;
    if (ends == LineEnds::kMixed) ends = static_cast<LineEnds>(Draw(rng, 0, 2));
    bytes += ends == LineEnds::kCrLf ? "\r\n"
             : ends == LineEnds::kCr ? "\r"
                                     : "\n";
  };
  line(";A test pointlist");
  for (const TestNode& node : list) {
    line(node.boss);
    for (const TestPoint& point : node.points) {
      if (Draw(rng, 0, 99) < form.remark_percent) line(";Point remark");
      if (form.comment_percent > 0 && Draw(rng, 0, 99) < form.comment_percent) {
        line(Draw(rng, 0, 1) == 0 ? "" : "; S moved");
      }
      line(point.line);
    }
    if (form.open_percent == 0 || Draw(rng, 0, 99) >= form.open_percent) {
      line(";");
    }
  }
  if (form.unended) {
    while (!bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n')) {
      bytes.pop_back();
    }
  }
  for (int i = 0; i < form.eof_bytes && !bytes.empty(); ++i) {
    bytes.insert(
        static_cast<size_t>(Draw(rng, 0, static_cast<int>(bytes.size()) - 1)),
        1, '\x1a');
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
    // The node's own fields on its Boss line change: the node stays.
    if (const size_t fields = copy.boss.find(",Node_BBS");
        fields != std::string::npos && Draw(rng, 0, 3) == 0) {
      copy.boss.insert(fields + 9, "_II");
    }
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
        case 3:  // only the keyword's letters' case differs
          points[p.number] = p.line.starts_with("Point,")
                                 ? "POINT," + p.line.substr(6)
                                 : p.line;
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
    // A node is known by its address, the Boss line up to its second comma.
    auto address = [](const std::string& boss) {
      return boss.substr(0, boss.find(',', 5));
    };
    for (const TestNode& old_node : list) {
      present |= address(old_node.boss) == address(node.boss);
    }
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

// What Disturb breaks in a list, each so many times at random places.
struct Disorder {
  int swapped_nodes = 0;    // neighbouring nodes swapped
  int twice_nodes = 0;      // nodes repeated
  int swapped_points = 0;   // a node's first two points swapped
  int twice_points = 0;     // a node's first point repeated at its end
  int other_keywords = 0;   // a point line of another keyword
  int long_lines = 0;       // a point line past 255 bytes
  int long_boss_lines = 0;  // a Boss line past 255 bytes
  int odd_boss_lines = 0;   // a Boss line without ':' or '/'
  int odd_names = 0;  // a sysop name in other letters' case, or past 30 bytes
};

// Breaks the layout of `list` as `disorder` says.
inline void Disturb(std::mt19937& rng, TestList& list,
                    const Disorder& disorder) {
  if (list.size() < 2) return;
  const int last = static_cast<int>(list.size()) - 1;
  auto node = [&]() -> TestNode& {
    return list[static_cast<size_t>(Draw(rng, 0, last))];
  };
  for (int i = 0; i < disorder.swapped_nodes; ++i) {
    const auto k = static_cast<size_t>(Draw(rng, 0, last - 1));
    std::swap(list[k], list[k + 1]);
  }
  for (int i = 0; i < disorder.twice_nodes; ++i) {
    const auto k = static_cast<size_t>(Draw(rng, 0, last));
    list.insert(list.begin() + static_cast<long>(k) + 1, list[k]);
  }
  for (int i = 0; i < disorder.long_boss_lines; ++i) {
    node().boss += "," + std::string(260, 'b');
  }
  for (int i = 0; i < disorder.odd_boss_lines; ++i) {
    TestNode& n = node();
    const size_t slash = n.boss.find('/');
    if (slash == std::string::npos) continue;
    n.boss = Draw(rng, 0, 1) ? "Boss,2" + n.boss.substr(slash)
                             : n.boss.substr(0, slash);
  }
  // A node with at least `need` points, if one is found soon.
  auto with_points = [&](size_t need) -> TestNode* {
    for (int tries = 0; tries < 100; ++tries) {
      TestNode& n = node();
      if (n.points.size() >= need) return &n;
    }
    return nullptr;
  };
  for (int i = 0; i < disorder.swapped_points; ++i) {
    if (TestNode* n = with_points(2)) std::swap(n->points[0], n->points[1]);
  }
  for (int i = 0; i < disorder.twice_points; ++i) {
    if (TestNode* n = with_points(1)) n->points.push_back(n->points[0]);
  }
  for (int i = 0; i < disorder.other_keywords; ++i) {
    if (TestNode* n = with_points(1)) {
      n->points.back().line = "Xyz,9999,Odd,Line";
      n->points.back().number = 9999;
    }
  }
  for (int i = 0; i < disorder.long_lines; ++i) {
    if (TestNode* n = with_points(1))
      n->points.back().line += std::string(300, 'x');
  }
  for (int i = 0; i < disorder.odd_names; ++i) {
    TestNode* n = with_points(1);
    if (n == nullptr) continue;
    std::string& line = n->points[0].line;
    const size_t at = line.find("Sysop_");
    if (at == std::string::npos) continue;
    if (Draw(rng, 0, 1)) {
      line.replace(at, 5, "SYSOP");
    } else {
      line.insert(at, std::string(30, 'n'));
    }
  }
}

}  // namespace quill
