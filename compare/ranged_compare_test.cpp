// The differential harness of the comparison in ranges: the single pass
// against ranges of several sizes, on many threads and on one processor,
// over random pairs of every kind (sorted, out of order, notes of every kind
// across the cuts, bytes 26, every line end, failing reads and writes): the
// same report bytes, notes, counts and problem counts.
#include "compare/ranged_compare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "compare/range_split.h"
#include "testing/list_files.h"
#include "testing/one_processor.h"
#include "testing/plain_count.h"
#include "testing/pointlists.h"
#include "testing/ranged_pair.h"

namespace quill {
namespace {

struct Pair {
  std::string old_bytes;
  std::string new_bytes;
};

ByteForm RandomForm(std::mt19937& rng, int eof_bytes) {
  ByteForm form;
  form.ends = static_cast<LineEnds>(Draw(rng, 0, 3));
  form.unended = Draw(rng, 0, 1) == 1;
  form.eof_bytes = Draw(rng, 0, 1) * eof_bytes;
  form.open_percent = 30;
  return form;
}

// A random pair of `shape`: an edition and the next one, each disturbed as
// its Disorder says, with up to `eof_bytes` bytes 26 in each.
Pair MakePair(uint32_t seed, const ListShape& shape,
              const Disorder& old_disorder = {},
              const Disorder& new_disorder = {}, int eof_bytes = 0) {
  std::mt19937 rng(seed);
  TestList old_list = RandomList(rng, shape);
  TestList new_list = Edit(old_list, rng, shape);
  Disturb(rng, old_list, old_disorder);
  Disturb(rng, new_list, new_disorder);
  Pair pair;
  pair.old_bytes = ListBytes(old_list, rng, RandomForm(rng, eof_bytes));
  pair.new_bytes = ListBytes(new_list, rng, RandomForm(rng, eof_bytes));
  return pair;
}

// Lists of about 60 nodes of up to 12 points, cut into ranges of a few
// nodes each.
constexpr ListShape kSmallLists{.max_nodes = 60,
                                .max_points = 12,
                                .node_pool = 150,
                                .point_pool = 30,
                                .name_pool = 100,
                                .status_percent = 20};

// The range sizes each pair is cut by, in bytes of the new list.
constexpr int64_t kRangeSizes[] = {90, 200, 700};

// How many pairs of each case were compared in ranges, not left to the
// single pass, and how many of those read no byte twice beyond the cuts.
struct Tally {
  int ranged = 0;
  int read_once = 0;
};

// Compares `pair` both ways, with each range size, on 1 to 4 threads, now
// and then on one processor.
void ExpectSameEveryWay(const Pair& pair, uint32_t seed, Tally& tally,
                        const PairFault& fault = {}) {
  const PairOutcome single =
      CompareSingly(pair.old_bytes, pair.new_bytes, fault);
  // The single pass counts each list as a plain count of its lines does,
  // when it reads every line of both.
  if (!single.old_failed && !single.new_failed && !single.report_failed) {
    ASSERT_EQ(CountsText(single.old_counts),
              CountsText(CountBytesPlainly(pair.old_bytes, PairNotPoints())));
    ASSERT_EQ(CountsText(single.new_counts),
              CountsText(CountBytesPlainly(pair.new_bytes, PairNotPoints())));
  }
  for (int64_t size : kRangeSizes) {
    const RangeOptions options{.threads = 1 + static_cast<int>(seed % 4),
                               .range_bytes = size};
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", ranges of " << size
                                    << ", " << options.threads << " threads");
    PairOutcome ranged;
    if (seed % 5 == 0) {
      OneProcessor one;
      ranged = CompareRanged(pair.old_bytes, pair.new_bytes, options, fault);
    } else {
      ranged = CompareRanged(pair.old_bytes, pair.new_bytes, options, fault);
    }
    ASSERT_EQ(PairDifference(single, ranged), "");
    if (!ranged.ranged) continue;
    ++tally.ranged;
    // Each range's bytes once, and at each end the next Boss line where the
    // single pass reads on.
    const CutReads cuts = ReadsOfCuts(pair.old_bytes, pair.new_bytes, options);
    const auto once =
        static_cast<int64_t>(pair.old_bytes.size() + pair.new_bytes.size()) +
        cuts.at_cuts;
    if (ranged.bytes_read_at - cuts.bytes <= once) {
      ++tally.read_once;
    }
  }
}

TEST(RangedCompareTest, SortedPairsGiveTheSinglePassBytesReadingEachOnce) {
  Tally tally;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    ExpectSameEveryWay(MakePair(seed, kSmallLists), seed, tally);
  }
  // Sorted lists go by the ranges, each range merged once in its turn, not
  // merged again.
  EXPECT_GT(tally.ranged, 100);
  EXPECT_EQ(tally.read_once, tally.ranged);
}

// Pairs out of order, with nodes and points twice, lines of other keywords,
// cut lines, odd Boss lines and bytes 26: more than ten of a kind, so that
// the notes' caps and line numbers cross the cuts.
TEST(RangedCompareTest, PairsOutOfOrderGiveTheSinglePassNotes) {
  const Disorder cases[] = {
      {.swapped_nodes = 1},
      {.swapped_nodes = 14},
      {.twice_nodes = 3},
      {.swapped_points = 2},
      {.swapped_points = 15, .twice_points = 12},
      {.other_keywords = 13},
      {.long_lines = 12},
      {.long_boss_lines = 4},
      {.long_lines = 14, .long_boss_lines = 14},
      {.odd_boss_lines = 3},
      {.swapped_nodes = 2, .twice_points = 1, .long_lines = 1},
  };
  Tally tally;
  uint32_t seed = 100;
  for (const Disorder& d : cases) {
    for (int round = 0; round < 3; ++round) {
      seed += 3;
      ExpectSameEveryWay(MakePair(seed, kSmallLists, d), seed, tally);
      ExpectSameEveryWay(MakePair(seed + 1, kSmallLists, {}, d), seed + 1,
                         tally);
      ExpectSameEveryWay(MakePair(seed + 2, kSmallLists, d, d), seed + 2,
                         tally);
    }
  }
  EXPECT_GT(tally.ranged, 100);
}

// Boss lines that carry the node's fields, changed from one edition to the
// next, and comments and empty lines among the points: a node is known by
// its address and its points end only at the next Boss line, in every
// range as in the single pass, the change log too.
TEST(RangedCompareTest, NodesByAddressAndCommentsAmongPointsAsInTheSinglePass) {
  ListShape shape = kSmallLists;
  shape.boss_field_percent = 30;
  Tally tally;
  for (uint32_t seed = 300; seed < 330; ++seed) {
    std::mt19937 rng(seed);
    TestList old_list = RandomList(rng, shape);
    TestList new_list = Edit(old_list, rng, shape);
    ByteForm old_form = RandomForm(rng, 0);
    ByteForm new_form = RandomForm(rng, 0);
    old_form.comment_percent = new_form.comment_percent = 8;
    const Pair pair{ListBytes(old_list, rng, old_form),
                    ListBytes(new_list, rng, new_form)};
    ExpectSameEveryWay(pair, seed, tally);
  }
  EXPECT_GT(tally.ranged, 60);
}

TEST(RangedCompareTest, ByteTwentySixEndsTheListAsInTheSinglePass) {
  Tally tally;
  for (uint32_t seed = 200; seed < 230; ++seed) {
    ExpectSameEveryWay(MakePair(seed, kSmallLists, {}, {}, 2), seed, tally);
  }
  EXPECT_GT(tally.ranged, 30);
}

// Reports of more than a buffer per range: a range merged ahead holds what
// its buffers cannot in its room, pauses once half the room is taken and
// goes on in its turn, and one whose bytes run past the room stops and is
// merged again in its turn; either way the ranges write through in their
// turns, the change log too.
TEST(RangedCompareTest, LargeReportsAreWrittenThroughInOrder) {
  const ListShape large{.max_nodes = 600,
                        .max_points = 60,
                        .node_pool = 900,
                        .point_pool = 90,
                        .name_pool = 100};
  const Pair sorted = MakePair(300, large);
  const auto report_size =
      CompareSingly(sorted.old_bytes, sorted.new_bytes).report.size();
  ASSERT_GT(report_size, size_t{3} * kTextBufferSize);
  const auto third = static_cast<int64_t>(sorted.new_bytes.size() / 3);
  const int64_t room = RangeOptions{}.held_bytes;
  struct Case {
    int64_t range_bytes;
    int64_t held_bytes;
    bool once = true;  // each byte of the sorted pair read once
  } cases[] = {
      {20000, room},
      {third / 2, room},
      // Each range's report and entries held, one range after another on
      // a thread.
      {third / 2, 16 * room},
      {third, room},
      {third, 0, false},  // every one merged again
      {third, 20000, false},
      // Paused before a node once half the room is taken, after two
      // buffers or one, and gone on in its turn.
      {third, 3 * kTextBufferSize},
      {third / 2, 2 * kTextBufferSize + 1},
  };
  const Pair pairs[] = {
      sorted, MakePair(301, large, {.swapped_points = 4}, {.twice_nodes = 2})};
  for (const Pair& pair : pairs) {
    const PairOutcome single = CompareSingly(pair.old_bytes, pair.new_bytes);
    for (const Case& c : cases) {
      for (int threads : {1, 3}) {
        SCOPED_TRACE(testing::Message()
                     << c.range_bytes << " " << c.held_bytes << " " << threads);
        const RangeOptions options{.threads = threads,
                                   .range_bytes = c.range_bytes,
                                   .held_bytes = c.held_bytes};
        const PairOutcome ranged =
            CompareRanged(pair.old_bytes, pair.new_bytes, options);
        EXPECT_TRUE(ranged.ranged);
        EXPECT_EQ(PairDifference(single, ranged), "");
        if (&pair != &pairs[0] || !c.once) continue;
        // A range whose report outgrows half its room pauses rather than
        // being merged again.
        const CutReads cuts =
            ReadsOfCuts(pair.old_bytes, pair.new_bytes, options);
        const auto once = static_cast<int64_t>(pair.old_bytes.size() +
                                               pair.new_bytes.size()) +
                          cuts.at_cuts;
        EXPECT_LE(ranged.bytes_read_at - cuts.bytes, once);
      }
    }
  }
}

// A report that fails to write ends the comparison with the same bytes
// written and the same notes; a read of either list that fails ends it with
// the same bytes, the failure noted (a read of the cuts that fails leaves
// the lists to the single pass).
// What fails in a case of the failure tests.
enum class FailingPart { kReportWrites, kOldReads, kNewReads };

// Reads or writes of `part` that fail at a few places of pair `which` of
// three: the comparison ends as the single pass does, every way and in
// three ranges. Each pair and part is a test of its own, so that they run
// side by side.
void ExpectFailuresEndAsInTheSinglePass(int which, FailingPart part) {
  const ListShape shape{.max_nodes = 1500,
                        .max_points = 30,
                        .node_pool = 1400,
                        .point_pool = 60,
                        .name_pool = 100};
  // Sorted, and with lines that the checks note now and then or all along
  // the new list, so that a comparison that goes on past a failure shows
  // notes the single pass does not.
  const Pair pair =
      which == 0 ? MakePair(400, shape)
      : which == 1
          ? MakePair(401, shape, {}, {.other_keywords = 40, .long_lines = 40})
          : MakePair(402, shape, {},
                     {.other_keywords = 900, .long_lines = 900});
  Tally tally;
  const auto report_size = static_cast<int64_t>(
      CompareSingly(pair.old_bytes, pair.new_bytes).report.size());
  ASSERT_GT(report_size, 3 * kTextBufferSize);
  const auto old_size = static_cast<int64_t>(pair.old_bytes.size());
  const auto new_size = static_cast<int64_t>(pair.new_bytes.size());
  // Ten faults a pair, four of the report and three of each list; the
  // seeds run on from one fault to the next.
  std::vector<PairFault> faults;
  uint32_t seed = 10 * static_cast<uint32_t>(which);
  switch (part) {
    case FailingPart::kReportWrites:
      for (int64_t after :
           {int64_t{0}, int64_t{5000}, report_size / 2, report_size - 10}) {
        faults.push_back({.report_writes_after = after});
      }
      break;
    case FailingPart::kOldReads:
      seed += 4;
      for (int64_t after : {int64_t{5000}, old_size / 2, old_size - 10}) {
        faults.push_back({.old_reads_after = after});
      }
      break;
    case FailingPart::kNewReads:
      seed += 7;
      for (int64_t after : {int64_t{5000}, new_size / 3, new_size - 10}) {
        faults.push_back({.new_reads_after = after});
      }
      break;
  }
  for (const PairFault& fault : faults) {
    SCOPED_TRACE(testing::Message()
                 << fault.report_writes_after << " " << fault.old_reads_after
                 << " " << fault.new_reads_after);
    ExpectSameEveryWay(pair, ++seed, tally, fault);
    // And in three ranges, each of more than a buffer of the report: the
    // failure met in the run's own range, or as a range writes what it
    // held.
    const PairOutcome single =
        CompareSingly(pair.old_bytes, pair.new_bytes, fault);
    for (int threads : {1, 2}) {
      const PairOutcome ranged = CompareRanged(
          pair.old_bytes, pair.new_bytes,
          {.threads = threads, .range_bytes = new_size / 3}, fault);
      EXPECT_TRUE(ranged.ranged);
      EXPECT_EQ(PairDifference(single, ranged), "") << threads;
    }
  }
  EXPECT_GT(tally.ranged, 2);
}

// A pair (0 sorted, 1 with some notes, 2 with notes all along) and what
// fails.
class RangedFailureTest
    : public ::testing::TestWithParam<std::tuple<int, FailingPart>> {};

// A case's name: its pair and what fails.
std::string FailureCaseName(
    const ::testing::TestParamInfo<RangedFailureTest::ParamType>& info) {
  const char* pairs[] = {"Sorted", "SomeNotes", "ManyNotes"};
  const char* parts[] = {"ReportWrites", "OldReads", "NewReads"};
  return std::string(pairs[std::get<0>(info.param)]) +
         parts[static_cast<int>(std::get<1>(info.param))];
}

TEST_P(RangedFailureTest, ReadAndWriteFailuresEndAsInTheSinglePass) {
  ExpectFailuresEndAsInTheSinglePass(std::get<0>(GetParam()),
                                     std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    PairsAndParts, RangedFailureTest,
    ::testing::Combine(::testing::Values(0, 1, 2),
                       ::testing::Values(FailingPart::kReportWrites,
                                         FailingPart::kOldReads,
                                         FailingPart::kNewReads)),
    FailureCaseName);

// Reads that fail at a cut, or a few bytes into the Boss line there, or in
// the rest of a Boss line longer than 255 bytes there: the single pass
// meets the failure as it reads on into the next range (to the end of a
// cut line), before it writes what ends the node at hand, and so do the
// ranges.
TEST(RangedCompareTest, AReadThatFailsAtACutFailsAsInTheSinglePass) {
  // Lines of any end, and of a lone CR, after which the single pass reads
  // one byte more to see whether an LF follows.
  std::mt19937 rng(501);
  const TestList old_list = RandomList(rng, kSmallLists);
  const TestList new_list = Edit(old_list, rng, kSmallLists);
  // And nodes whose last point lines, each ended by a lone CR, the old list
  // has too, with one more point after them: the new list's read that fails at
  // the cut, as the single pass looks for an LF there, ends the old list
  // before that point.
  std::string old_cr, new_cr;
  // And nodes whose Boss lines are cut, the old list's with a point more.
  std::string old_long, new_long;
  for (int i = 0; i < 40; ++i) {
    const std::string boss = "Boss,2:5/" + std::to_string(100 + i);
    const std::string same = "Point,1,A,B,C,D,1\rPoint,2,A,B,C,D,1\r";
    old_cr += boss + "\r" + same + "Point,3,A,B,C,D,1\r";
    new_cr += boss + "\r" + same;
    const std::string long_boss = boss + "," + std::string(400, 'z') + "\r\n";
    old_long += long_boss + "Point,1,A,B,C,D,1\r\nPoint,2,A,B,C,D,1\r\n";
    new_long += long_boss + "Point,1,A,B,C,D,1\r\n";
  }
  struct Case {
    Pair pair;
    int64_t range_bytes;  // of the plan whose cuts the failures are put at
    int every;            // every how many cuts a failure is put
    std::vector<int64_t> past;  // bytes past a cut the reads fail from
  } cases[] = {
      {MakePair(500, kSmallLists), 200, 3, {0, 1, 6}},
      {{ListBytes(old_list, rng, {.ends = LineEnds::kCr, .open_percent = 30}),
        ListBytes(new_list, rng, {.ends = LineEnds::kCr, .open_percent = 30})},
       200,
       3,
       {0, 1, 6}},
      {{old_cr, new_cr}, 200, 3, {0, 1, 6}},
      {{old_long, new_long}, 900, 2, {256, 300, 412}},
  };
  Tally tally;
  uint32_t seed = 0;
  for (const Case& c : cases) {
    const Pair& pair = c.pair;
    ListPair lists(pair.old_bytes, pair.new_bytes);
    RangePlan plan;
    ASSERT_TRUE(
        PlanRanges(lists.old_list, static_cast<int64_t>(pair.old_bytes.size()),
                   lists.new_list, static_cast<int64_t>(pair.new_bytes.size()),
                   c.range_bytes, RangeOptions{}.max_ranges, plan));
    for (int i = 1; i < plan.count; i += c.every) {
      const auto at = static_cast<size_t>(i);
      for (int64_t past : c.past) {
        ExpectSameEveryWay(pair, ++seed, tally,
                           {.new_reads_after = plan.new_begin[at] + past});
        ExpectSameEveryWay(pair, ++seed, tally,
                           {.old_reads_after = plan.old_begin[at] + past});
      }
    }
  }
  EXPECT_GT(tally.ranged, 80);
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
  Tally tally;
  // An old list of a heading only, and an empty one: the rest of the new
  // list from its first line.
  for (const std::string& old_list :
       {old_bytes, Crlf({";head", ";"}), std::string()}) {
    ExpectSameEveryWay({old_list, new_bytes}, 3, tally);
  }
  EXPECT_EQ(tally.ranged, 9);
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
  Tally tally;
  for (size_t at : {size_t{0}, sorted.size() / 2}) {
    SCOPED_TRACE(at);
    std::string out_of_place = sorted;
    out_of_place.insert(sorted.find("Boss,", at), far);
    for (uint32_t seed : {1, 3}) {
      ExpectSameEveryWay({out_of_place, sorted}, seed, tally);
      ExpectSameEveryWay({sorted, out_of_place}, seed, tally);
    }
  }
}

// The new list's node before the first cut has no points, and the old list
// begins with a node after every node of the new one: the first range goes
// on past its end, from the line after that node.
TEST(RangedCompareTest, AnEmptyNodeBeforeTheCutAndAFarOldNode) {
  std::string new_bytes = Crlf({";head"});
  for (int i = 0; i < 40; ++i) {
    new_bytes += Crlf({"Boss,2:5/" + std::to_string(100 + i)});
  }
  const std::string old_bytes = Crlf(
      {";head", "Boss,2:9999/1", "Point,1,Far,Town,Sysop_1,-Unpublished-,1",
       ";", "Boss,2:5/101", "Point,1,A,B,C,D,1"});
  Tally tally;
  for (uint32_t seed : {1, 3}) {
    ExpectSameEveryWay({old_bytes, new_bytes}, seed, tally);
  }
  EXPECT_GT(tally.ranged, 0);
}

// Boss lines of more than 255 bytes at the cuts, after a node of the other
// list, or of both, whose last line is cut too: the two notes in the single
// pass's order.
TEST(RangedCompareTest, ACutBossLineAtACut) {
  const std::string long_point = "Point,3,A,B,C,D,1," + std::string(300, 'p');
  std::string one_sided_old, one_sided_new, shared_old, shared_new;
  for (int i = 0; i < 30; ++i) {
    const std::string boss = "Boss,2:5/" + std::to_string(100 + i);
    const std::string long_boss = boss + "," + std::string(300, 'b');
    one_sided_new += Crlf({long_boss, "Point,1,A,B,C,D,1"});
    one_sided_old += Crlf({boss, "Point,1,A,B,C,D,1", long_point});
    // Every other node of both lists, with a cut Boss line in the new list
    // after it.
    shared_old += Crlf({boss, "Point,1,A,B,C,D,1"});
    if (i % 2 == 0) {
      shared_new += Crlf({long_boss, "Point,1,A,B,C,D,1"});
    } else {
      shared_new += Crlf({boss, "Point,1,A,B,C,D,1"});
      shared_old += Crlf({"Point,2,A,B,C,D,1", long_point});
    }
  }
  Tally tally;
  for (uint32_t seed : {1, 3}) {
    ExpectSameEveryWay({one_sided_old, one_sided_new}, seed, tally);
    ExpectSameEveryWay({shared_old, shared_new}, seed, tally);
    ExpectSameEveryWay({shared_new, shared_old}, seed, tally);
  }
  EXPECT_GT(tally.ranged, 0);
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

}  // namespace
}  // namespace quill
