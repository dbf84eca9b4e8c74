// The comparison in ranges against the single pass, over random pairs of
// lists cut into many small ranges: the same report bytes, counts, notes and
// problem counts, whatever the lists hold.
#include "compare/ranged_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "compare/merge.h"
#include "compare/range_split.h"
#include "testing/list_files.h"
#include "testing/threads.h"

namespace quill {
namespace {

// What a comparison leaves behind.
struct Outcome {
  std::string report;
  std::string notes;
  ChangeCounts counts;
  ProblemCounts old_problems;
  ProblemCounts new_problems;
  bool old_failed = false;
  bool old_unended = false;
  bool new_unended = false;
  bool report_failed = false;
  int32_t pending = 0;
};

// A fault to put on the disk before comparing.
struct Fault {
  int64_t old_reads_after = -1;      // reads of the old list fail past it
  int64_t report_writes_after = -1;  // writes of the report fail past it
};

void PutFault(ListPair& pair, const Fault& fault) {
  if (fault.old_reads_after >= 0) {
    pair.disk.files.FailReadsAfter("old.pnt", fault.old_reads_after, EIO);
  }
  if (fault.report_writes_after >= 0) {
    pair.disk.files.FailWritesAfter("report.txt", fault.report_writes_after,
                                    ENOSPC);
  }
}

Outcome Finish(ListPair& pair, const CompareResult& result) {
  Outcome out;
  out.counts = result.counts;
  out.old_problems = result.old_problems;
  out.new_problems = result.new_problems;
  out.old_failed = pair.old_list.read_failed;
  out.old_unended = pair.old_list.unended;
  out.new_unended = pair.new_list.unended;
  out.pending = pair.disk.io.pending_error;
  FlushTextFile(pair.report);
  out.report_failed = pair.report.write_failed;
  out.report = ReportOf(pair);
  out.notes = pair.disk.files.standard_error;
  return out;
}

Outcome SinglePass(const std::string& old_bytes, const std::string& new_bytes,
                   const Fault& fault = {}) {
  ListPair pair(old_bytes, new_bytes);
  PutFault(pair, fault);
  SysopLookup no_sysops;
  CompareResult result =
      CompareLists(pair.old_list, pair.new_list, pair.report, no_sysops);
  return Finish(pair, result);
}

// The later ranges taken as merged ahead, over all InRanges calls.
int merged_ahead_total = 0;

Outcome InRanges(const std::string& old_bytes, const std::string& new_bytes,
                 RangeOptions options, const Fault& fault = {}) {
  ListPair pair(old_bytes, new_bytes);
  PutFault(pair, fault);
  CompareResult result;
  int merged_ahead = 0;
  options.merged_ahead = &merged_ahead;
  EXPECT_TRUE(CompareInRanges(pair.old_list, pair.new_list, pair.report,
                              options, result));
  merged_ahead_total += merged_ahead;
  return Finish(pair, result);
}

// `counted`: the counts as well, which a run whose report failed leaves
// unused (a range's buffer holds entries past the failure).
void ExpectSame(const Outcome& single, const Outcome& ranged,
                bool counted = true) {
  EXPECT_EQ(ranged.report, single.report);
  EXPECT_EQ(ranged.notes, single.notes);
  if (!counted) {
    EXPECT_EQ(ranged.report_failed, single.report_failed);
    EXPECT_EQ(ranged.pending, single.pending);
    return;
  }
  EXPECT_EQ(ranged.counts.new_count, single.counts.new_count);
  EXPECT_EQ(ranged.counts.deleted_count, single.counts.deleted_count);
  EXPECT_EQ(ranged.counts.changed_count, single.counts.changed_count);
  for (int p = 0; p < kProblemCount; ++p) {
    EXPECT_EQ(ranged.old_problems.of[p], single.old_problems.of[p]) << p;
    EXPECT_EQ(ranged.new_problems.of[p], single.new_problems.of[p]) << p;
  }
  EXPECT_EQ(ranged.old_failed, single.old_failed);
  EXPECT_EQ(ranged.old_unended, single.old_unended);
  EXPECT_EQ(ranged.new_unended, single.new_unended);
  EXPECT_EQ(ranged.report_failed, single.report_failed);
  EXPECT_EQ(ranged.pending, single.pending);
}

// What goes wrong in a generated pair, if anything.
struct Disorder {
  int swapped_nodes = 0;   // neighbouring blocks swapped
  int twice_nodes = 0;     // blocks repeated
  int swapped_points = 0;  // neighbouring points swapped
  int twice_points = 0;    // points repeated
  int other_keywords = 0;  // point lines of another keyword
  int long_lines = 0;      // lines past 255 bytes
  bool eof_byte = false;   // a byte 26 in the middle
};

struct Node {
  std::string boss;
  std::vector<std::string> points;
  bool closed = true;  // a ";" line after the points
  bool point_comment = false;
};

// A random sorted edition of about `nodes` nodes.
std::vector<Node> MakeNodes(std::mt19937& rng, int nodes, int points) {
  std::set<std::string> names;
  std::uniform_int_distribution<int> net(1, 400), node(1, 999);
  while (static_cast<int>(names.size()) < nodes) {
    names.insert("Boss,2:" + std::to_string(net(rng)) + "/" +
                 std::to_string(node(rng)));
  }
  std::vector<Node> list;
  std::uniform_int_distribution<int> count(0, points), percent(0, 99);
  for (const std::string& name : names) {
    Node n;
    n.boss = name;
    n.closed = percent(rng) < 70;
    n.point_comment = percent(rng) < 10;
    int number = 0;
    const int k = count(rng);
    for (int i = 0; i < k; ++i) {
      number += 1 + percent(rng) % 4;
      const bool standard = percent(rng) < 20;
      n.points.push_back(
          std::string(standard ? "" : "Point") + "," + std::to_string(number) +
          ",Station" + std::to_string(percent(rng)) + ",Town,Sysop_" +
          std::to_string(percent(rng) % 7) + ",-Unpublished-,300");
    }
    list.push_back(n);
  }
  return list;
}

// The next edition: some nodes gone, some new, points changed, gone, new.
std::vector<Node> Edit(std::mt19937& rng, const std::vector<Node>& old_nodes,
                       int change_percent) {
  std::uniform_int_distribution<int> percent(0, 99);
  std::vector<Node> next;
  for (const Node& node : old_nodes) {
    if (percent(rng) < 5) continue;
    Node n = node;
    std::vector<std::string> points;
    for (const std::string& p : n.points) {
      const int roll = percent(rng);
      if (roll < change_percent / 3) continue;
      if (roll < change_percent) {
        points.push_back(p + "," + std::to_string(roll));
      } else {
        points.push_back(p);
      }
    }
    n.points = points;
    next.push_back(n);
  }
  std::vector<Node> added =
      MakeNodes(rng, 1 + static_cast<int>(next.size()) / 20, 5);
  for (const Node& n : added) {
    bool known = false;
    for (const Node& m : next) known = known || m.boss == n.boss;
    if (!known) next.push_back(n);
  }
  std::sort(next.begin(), next.end(),
            [](const Node& a, const Node& b) { return a.boss < b.boss; });
  return next;
}

// Breaks the edition's layout as `disorder` says, at random places.
void Disturb(std::mt19937& rng, std::vector<Node>& nodes,
             const Disorder& disorder) {
  if (nodes.size() < 4) return;
  std::uniform_int_distribution<size_t> at(0, nodes.size() - 2);
  for (int i = 0; i < disorder.swapped_nodes; ++i) {
    size_t k = at(rng);
    std::swap(nodes[k], nodes[k + 1]);
  }
  for (int i = 0; i < disorder.twice_nodes; ++i) {
    size_t k = at(rng);
    nodes.insert(nodes.begin() + static_cast<long>(k) + 1, nodes[k]);
  }
  auto with_points = [&](int need) -> Node* {
    for (int tries = 0; tries < 100; ++tries) {
      Node& n = nodes[at(rng)];
      if (static_cast<int>(n.points.size()) >= need) return &n;
    }
    return nullptr;
  };
  for (int i = 0; i < disorder.swapped_points; ++i) {
    if (Node* n = with_points(2)) std::swap(n->points[0], n->points[1]);
  }
  for (int i = 0; i < disorder.twice_points; ++i) {
    if (Node* n = with_points(1)) n->points.push_back(n->points[0]);
  }
  for (int i = 0; i < disorder.other_keywords; ++i) {
    if (Node* n = with_points(1)) n->points.back() = "Xyz,9999,Odd,Line";
  }
  for (int i = 0; i < disorder.long_lines; ++i) {
    if (Node* n = with_points(1)) n->points.back() += std::string(300, 'x');
  }
}

// The edition's bytes, each line ended as `ends` says: 0 CR LF, 1 CR, 2 LF,
// 3 any of them at random; without the last line end when `unended`.
std::string Bytes(std::mt19937& rng, const std::vector<Node>& nodes, int ends,
                  bool unended, bool eof_byte) {
  std::string text;
  std::uniform_int_distribution<int> pick(0, 2);
  auto line = [&](const std::string& l) {
    text += l;
    const int e = ends == 3 ? pick(rng) : ends;
    text += e == 0 ? "\r\n" : e == 1 ? "\r" : "\n";
  };
  line(";A Pointlist for Region 50");
  line(";");
  for (const Node& n : nodes) {
    line(n.boss);
    if (n.point_comment) line(";Points of " + n.boss.substr(5));
    for (const std::string& p : n.points) line(p);
    if (n.closed) line(";");
  }
  if (unended) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) {
      text.pop_back();
    }
  }
  if (eof_byte) text.insert(text.size() / 2, 1, '\x1a');
  return text;
}

// One random pair compared both ways with ranges of about `range_bytes`.
void CheckPair(uint32_t seed, const Disorder& old_disorder,
               const Disorder& new_disorder, int nodes, int points,
               int64_t range_bytes) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::vector<Node> old_nodes = MakeNodes(rng, nodes, points);
  std::vector<Node> new_nodes = Edit(rng, old_nodes, 30);
  Disturb(rng, old_nodes, old_disorder);
  Disturb(rng, new_nodes, new_disorder);
  std::uniform_int_distribution<int> end_form(0, 3), coin(0, 1);
  const std::string old_bytes = Bytes(rng, old_nodes, end_form(rng),
                                      coin(rng) == 1, old_disorder.eof_byte);
  const std::string new_bytes = Bytes(rng, new_nodes, end_form(rng),
                                      coin(rng) == 1, new_disorder.eof_byte);
  RangeOptions options;
  options.threads = 1 + static_cast<int>(seed % 4);
  options.range_bytes = range_bytes;
  ExpectSame(SinglePass(old_bytes, new_bytes),
             InRanges(old_bytes, new_bytes, options));
}

TEST(RangedCompareTest, SortedPairsGiveTheSinglePassBytes) {
  merged_ahead_total = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    CheckPair(seed, {}, {}, 60, 12, 200);
  }
  // Sorted lists take the ranges merged ahead, not the merge again.
  EXPECT_GT(merged_ahead_total, 40 * 8);
}

// Pairs out of order, with nodes and points twice, lines of other keywords
// and cut lines: more than ten of a kind, so that the notes' caps and line
// numbers cross ranges.
TEST(RangedCompareTest, PairsOutOfOrderGiveTheSinglePassNotes) {
  const Disorder cases[] = {
      {.swapped_nodes = 1},
      {.swapped_nodes = 14},
      {.twice_nodes = 3},
      {.swapped_points = 2},
      {.swapped_points = 15, .twice_points = 12},
      {.other_keywords = 13},
      {.long_lines = 12},
      {.swapped_nodes = 2, .twice_points = 1, .long_lines = 1},
  };
  uint32_t seed = 100;
  for (const Disorder& d : cases) {
    CheckPair(++seed, d, {}, 80, 10, 300);
    CheckPair(++seed, {}, d, 80, 10, 300);
    CheckPair(++seed, d, d, 80, 10, 300);
  }
}

TEST(RangedCompareTest, AByteTwentySixEndsTheListAsInTheSinglePass) {
  for (uint32_t seed = 200; seed < 210; ++seed) {
    CheckPair(seed, {.eof_byte = true}, {}, 60, 10, 200);
    CheckPair(seed + 50, {}, {.eof_byte = true}, 60, 10, 200);
  }
}

// Reports of more than the held buffer's size per range: the ranges write
// through in their turns.
TEST(RangedCompareTest, LargeReportsAreWrittenThroughInOrder) {
  merged_ahead_total = 0;
  CheckPair(300, {}, {}, 600, 60, 20000);
  EXPECT_GT(merged_ahead_total, 4);
  CheckPair(301, {.swapped_points = 4}, {.twice_nodes = 2}, 600, 60, 20000);
}

// The old list ends before the new one's later cuts: no Boss line of it is
// as great, and its later ranges are empty.
TEST(RangedCompareTest, AnOldListWithoutTheLaterNodes) {
  std::string old_bytes = Crlf({";head", "Boss,2:1/1", "Point,1,A,B,C,D,1", ";",
                                "Boss,2:1/2", "Point,1,A,B,C,D,1"});
  std::string new_bytes = old_bytes;
  for (int i = 0; i < 40; ++i) {
    new_bytes += Crlf({"Boss,2:9/" + std::to_string(100 + i),
                       "Point,1,X,Y,Z,W,1", "Point,2,X,Y,Z,W,1", ";"});
  }
  new_bytes += "Boss,2:9/999";  // a Boss line as the last line
  ListPair pair(old_bytes, new_bytes);
  RangePlan plan;
  ASSERT_TRUE(PlanRanges(pair.old_list, static_cast<int64_t>(old_bytes.size()),
                         pair.new_list, static_cast<int64_t>(new_bytes.size()),
                         100, 8, plan));
  EXPECT_EQ(plan.old_begin[1], static_cast<int64_t>(old_bytes.size()));
  RangeOptions options{.threads = 3, .range_bytes = 100};
  ExpectSame(SinglePass(old_bytes, new_bytes),
             InRanges(old_bytes, new_bytes, options));
  // An old list of a heading only, and an empty one: the rest of the new
  // list from its first line.
  for (const std::string& none : {Crlf({";head", ";"}), std::string()}) {
    ExpectSame(SinglePass(none, new_bytes), InRanges(none, new_bytes, options));
  }
}

// A node far out of place in the old list, at its start or in a middle
// range: the merge needs a node past a range's end before any check has
// seen a problem, and the range in its turn merges on to the lists' ends.
TEST(RangedCompareTest, ANodeOutOfPlaceMergesOnPastTheRanges) {
  std::string sorted;
  for (int i = 0; i < 60; ++i) {
    sorted += Crlf({"Boss,2:5/" + std::to_string(100 + i), "Point,1,A,B,C,D,1",
                    "Point,2,A,B,C,D," + std::to_string(i % 3), ";"});
  }
  const std::string far = Crlf({"Boss,2:9/1", "Point,1,Far,B,C,D,1", ";"});
  for (size_t at : {size_t{0}, sorted.size() / 2}) {
    SCOPED_TRACE(at);
    const size_t block = sorted.find("Boss,", at);
    std::string old_bytes = sorted;
    old_bytes.insert(block, far);
    for (int threads : {1, 3}) {
      RangeOptions options{.threads = threads, .range_bytes = 300};
      ExpectSame(SinglePass(old_bytes, sorted),
                 InRanges(old_bytes, sorted, options));
      ExpectSame(SinglePass(sorted, old_bytes),
                 InRanges(sorted, old_bytes, options));
    }
  }
}

// A report that fails to write ends the comparison with the same bytes
// written and the same notes; a read that fails ends it with the failure noted
// (a read of the cuts that fails leaves the lists to the single pass).
TEST(RangedCompareTest, ReadAndWriteFailuresEndAsInTheSinglePass) {
  std::mt19937 rng(400);
  std::vector<Node> old_nodes = MakeNodes(rng, 1500, 30);
  std::vector<Node> new_nodes = Edit(rng, old_nodes, 40);
  const std::string old_bytes = Bytes(rng, old_nodes, 0, false, false);
  const std::string new_bytes = Bytes(rng, new_nodes, 0, false, false);
  RangeOptions options{.threads = 3, .range_bytes = 1000};
  const int64_t report_size =
      static_cast<int64_t>(SinglePass(old_bytes, new_bytes).report.size());
  ASSERT_GT(report_size, 3 * kTextBufferSize);
  for (int64_t after :
       {int64_t{0}, int64_t{5000}, report_size / 2, report_size - 10}) {
    SCOPED_TRACE(after);
    Outcome single =
        SinglePass(old_bytes, new_bytes, {.report_writes_after = after});
    EXPECT_TRUE(single.report_failed);
    ExpectSame(
        single,
        InRanges(old_bytes, new_bytes, options, {.report_writes_after = after}),
        false);
  }
  for (int64_t after : {int64_t{0}, int64_t{5000},
                        static_cast<int64_t>(old_bytes.size()) - 10}) {
    SCOPED_TRACE(after);
    ListPair pair(old_bytes, new_bytes);
    pair.disk.files.FailReadsAfter("old.pnt", after, EIO);
    CompareResult result;
    if (!CompareInRanges(pair.old_list, pair.new_list, pair.report, options,
                         result)) {
      EXPECT_EQ(NextByteOffset(pair.old_list), 0);
      continue;
    }
    EXPECT_TRUE(pair.old_list.read_failed);
    EXPECT_EQ(pair.disk.io.pending_error, EIO);
  }
}

TEST(RangedCompareTest, SmallListsAreLeftToTheSinglePass) {
  ListPair pair(Crlf({"Boss,2:1/1", "Point,1,A"}),
                Crlf({"Boss,2:1/1", "Point,1,B"}));
  CompareResult result;
  EXPECT_FALSE(CompareInRanges(pair.old_list, pair.new_list, pair.report,
                               RangeOptions{}, result));
  EXPECT_EQ(NextByteOffset(pair.old_list), 0);
  EXPECT_EQ(ReportOf(pair), "");
}

// The new list's node before the first cut has no points, and the old list
// begins with a node after every node of the new one: the first range goes
// on past its end, from the line after that node.
TEST(RangedCompareTest, AnEmptyNodeBeforeTheCutAndAFarOldNode) {
  std::string new_bytes = Crlf({";head"});
  for (int i = 0; i < 40; ++i) {
    new_bytes += Crlf({"Boss,2:5/" + std::to_string(100 + i)});
  }
  std::string old_bytes = Crlf({";head", "Boss,2:9999/1",
                                "Point,1,Far,Town,Sysop_1,-Unpublished-,1", ";",
                                "Boss,2:5/101", "Point,1,A,B,C,D,1"});
  for (int threads : {1, 3}) {
    RangeOptions options{.threads = threads, .range_bytes = 60};
    ExpectSame(SinglePass(old_bytes, new_bytes),
               InRanges(old_bytes, new_bytes, options));
  }
}

// A Boss line of more than 255 bytes at a cut, after a node of the other
// list whose last line is cut too: the two notes in the single pass's order.
TEST(RangedCompareTest, ACutBossLineAtACut) {
  std::string old_bytes, new_bytes;
  for (int i = 0; i < 30; ++i) {
    const std::string boss = "Boss,2:5/" + std::to_string(100 + i);
    const std::string long_boss = boss + "," + std::string(300, 'b');
    new_bytes += Crlf({long_boss, "Point,1,A,B,C,D,1"});
    old_bytes += Crlf({boss, "Point,1,A,B,C,D,1",
                       "Point,2,A,B,C,D,1," + std::string(300, 'p')});
  }
  for (int threads : {1, 3}) {
    RangeOptions options{.threads = threads, .range_bytes = 400};
    ExpectSame(SinglePass(old_bytes, new_bytes),
               InRanges(old_bytes, new_bytes, options));
  }
}

}  // namespace
}  // namespace quill
