// The Boss line at a cut, and the cuts of the ranges searched for on several
// threads against the plain twin that searches for them in turn: the same
// begins and first lines, on sorted lists and on lists out of order, whose
// guessed cuts do not hold.
#include "compare/range_split.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "testing/list_pair.h"
#include "testing/memory_files.h"
#include "testing/pointlists.h"

namespace quill {
namespace {

// The Boss line at a cut, looked for from every kind of place in a list.
class NextBossLineTest : public ::testing::Test {
 protected:
  // Opens the list "in" holding `bytes`.
  void OpenList(const std::string& bytes) {
    files_.Put("in", bytes);
    OpenForReading(list_, "in");
    size_ = static_cast<int64_t>(bytes.size());
  }

  MemoryFiles files_;
  IoContext io_{files_};
  TextFile list_{io_};
  int64_t size_ = 0;
};

TEST_F(NextBossLineTest, FindsTheFirstLineThatBeginsWithBAtOrAfterFrom) {
  const std::string long_boss = "Boss,2:5020/9," + std::string(300, 'z');
  const std::string pad(5000, 'p');  // longer than one read of the search
  struct Case {
    const char* what;
    std::string bytes;
    int64_t from;
    int64_t at;  // -1 for the list's size
    std::string line;
    bool cut;
  } cases[] = {
      {"from a line's first byte", "Boss,2:1/1\r\nBoss,2:1/2\r\n", 0, 0,
       "Boss,2:1/1", false},
      {"from inside a Boss line", "Boss,2:1/1\r\nBoss,2:1/2\r\n", 1, 12,
       "Boss,2:1/2", false},
      {"from the LF of a CR LF", "Boss,2:1/1\r\nBoss,2:1/2\r\n", 11, 12,
       "Boss,2:1/2", false},
      {"after a CR alone", "Point,1\rBoss,2:1/2\r", 8, 8, "Boss,2:1/2", false},
      {"after an LF alone", "Point,1\nBoss,2:1/2\n", 3, 8, "Boss,2:1/2", false},
      {"a B inside a line is no Boss line", "Point,1,B\r\nBoss,2:1/2", 8, 11,
       "Boss,2:1/2", false},
      {"past a long line and a read's end",
       "x" + pad + "B\r\nPoint,1\r\nBoss,2:1/3\r\n", 1, 5013, "Boss,2:1/3",
       false},
      {"a Boss line across a read's end", pad + "\r\n" + long_boss + "\r\n", 3,
       5002, long_boss.substr(0, 255), true},
      {"a Boss line ended by a byte 26", "x\r\nBoss,2:1/4\x1a", 1, 3,
       "Boss,2:1/4", false},
      {"a byte 26 is passed over", "x\r\n\x1a\r\nBoss,2:1/5\r\n", 1, 6,
       "Boss,2:1/5", false},
      {"the bytes after a 26 stand inside its line",
       "x\x1a"
       "Boss,2:1/6\r\nBoss,2:1/7\r\n",
       0, 14, "Boss,2:1/7", false},
      {"from right after a 26",
       "x\x1a"
       "Boss,2:1/6\r\n",
       2, -1, "", false},
      {"no Boss line", "Point,1\r\nPoint,2\r\n", 0, -1, "", false},
      {"from the end", "Boss,2:1/1\r\n", 12, -1, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenList(c.bytes);
    Str255 line;
    bool cut = false;
    BossReader boss(files_);
    ASSERT_TRUE(OpenBossReader(list_, boss));
    const int64_t at = NextBossLine(boss, size_, c.from, line, cut);
    EXPECT_EQ(at, c.at < 0 ? size_ : c.at);
    if (c.at >= 0) {
      EXPECT_EQ(line.view(), c.line);
      EXPECT_EQ(cut, c.cut);
    }
    EXPECT_EQ(NextByteOffset(list_), 0);  // the list itself is not moved
    CloseTextFile(list_);
  }
  EXPECT_EQ(files_.OpenHandles(), 0);
}

TEST_F(NextBossLineTest, AFailedReadIsNoBossLineAndLeavesNoErrorPending) {
  OpenList("Point,1\r\nBoss,2:1/0\r\n" + std::string(9000, 'p') +
           "\r\nBoss,2:1/1\r\n");
  files_.FailReadsAfter("in", 6000, EIO);
  Str255 line;
  bool cut = false;
  BossReader boss(files_);
  ASSERT_TRUE(OpenBossReader(list_, boss));
  EXPECT_EQ(NextBossLine(boss, size_, 10, line, cut), -1);
  EXPECT_EQ(io_.pending_error, 0);
  EXPECT_FALSE(list_.read_failed);
  // Nor the next look's, which reads none of the failing bytes.
  EXPECT_EQ(NextBossLine(boss, size_, 1, line, cut), 9);
  EXPECT_EQ(line.view(), "Boss,2:1/0");
  CloseTextFile(list_);
}

// A plan and whether it cut the lists, as one text.
std::string PlanText(bool cut, const RangePlan& plan) {
  std::string text = cut ? "cut" : "not cut";
  text += ", " + std::to_string(plan.count) + " ranges\n";
  for (int i = 0; i < plan.count; ++i) {
    const auto at = static_cast<size_t>(i);
    text += std::to_string(plan.new_begin[at]) + " " + plan.new_first[at] +
            " | " + std::to_string(plan.old_begin[at]) + " " +
            plan.old_first[at] + "\n";
  }
  return text;
}

// The plan of the lists, of ranges of `range_bytes`, by the plain twin, or
// on `threads` threads; reads of each list fail past `good_old` and
// `good_new` bytes (-1: none).
std::string PlanOf(const std::string& old_bytes, const std::string& new_bytes,
                   int64_t range_bytes, int threads, int64_t good_old = -1,
                   int64_t good_new = -1) {
  ListPair pair(old_bytes, new_bytes);
  if (good_old >= 0) pair.disk.files.FailReadsAfter("old.pnt", good_old, 5);
  if (good_new >= 0) pair.disk.files.FailReadsAfter("new.pnt", good_new, 5);
  const auto old_size = static_cast<int64_t>(old_bytes.size());
  const auto new_size = static_cast<int64_t>(new_bytes.size());
  RangePlan plan;
  const bool cut =
      threads == 0 ? PlanRangesSerially(pair.old_list, old_size, pair.new_list,
                                        new_size, range_bytes, 4096, plan)
                   : PlanRanges(pair.old_list, old_size, pair.new_list,
                                new_size, range_bytes, 4096, plan, threads);
  // A failed plan is one range whatever it held before.
  return cut ? PlanText(cut, plan) : "not cut";
}

// The plan on 2, 3 and 8 threads is the plain twin's.
void ExpectThePlainPlan(const std::string& old_bytes,
                        const std::string& new_bytes, int64_t range_bytes,
                        int64_t good_old = -1, int64_t good_new = -1) {
  const std::string plain =
      PlanOf(old_bytes, new_bytes, range_bytes, 0, good_old, good_new);
  for (int threads : {2, 3, 8}) {
    SCOPED_TRACE(testing::Message() << threads << " threads, ranges of "
                                    << range_bytes << " bytes");
    EXPECT_EQ(
        PlanOf(old_bytes, new_bytes, range_bytes, threads, good_old, good_new),
        plain);
  }
}

// Nodes "Boss,2:5/N" for N from `first` on, `count` of them, each with two
// points and a closing comment, after `head`.
std::string Nodes(int first, int count, const std::string& head = ";head") {
  std::string bytes = Crlf({head});
  for (int n = first; n < first + count; ++n) {
    bytes += Crlf({"Boss,2:5/" + std::to_string(n), "Point,1,A,B,C,D,1",
                   "Point,2,A,B,C,D,1", ";"});
  }
  return bytes;
}

// A pair of lists, and what sets it apart.
struct Case {
  const char* name;
  std::string old_bytes;
  std::string new_bytes;
};

// Sorted pairs and pairs out of order, of every line end, with long Boss
// lines and a byte 26.
std::vector<Case> Cases() {
  const std::string sorted = Nodes(100, 80);
  std::string far_first = sorted;  // a node after all others, at the start
  far_first.insert(far_first.find("Boss,"),
                   Crlf({"Boss,2:9/1", "Point,1,Far,B,C,D,1", ";"}));
  std::string far_middle = sorted;  // and in the middle
  far_middle.insert(far_middle.find("Boss,", sorted.size() / 2),
                    Crlf({"Boss,2:9/1", "Point,1,Far,B,C,D,1", ";"}));
  std::string early_late = sorted;  // a node before all others, at the end
  early_late += Crlf({"Boss,2:1/1", "Point,1,Early,B,C,D,1", ";"});
  std::string long_boss = sorted;  // Boss lines past 255 bytes
  for (size_t at = 0;
       (at = long_boss.find("\r\nPoint,1,", at)) != std::string::npos;
       at += 400) {
    long_boss.insert(at, "," + std::string(300, 'b'));
  }
  std::string lone_ends = sorted;  // lines ended by a lone CR or LF
  for (char& byte : lone_ends) {
    if (byte == '\r') byte = '\n';
  }
  std::string cr_ends = Nodes(100, 80);
  for (size_t at = 0; (at = cr_ends.find("\r\n", at)) != std::string::npos;) {
    cr_ends.erase(at + 1, 1);
  }
  std::string eof_mid = sorted;  // a byte 26 in the middle
  eof_mid.insert(sorted.size() / 3, 1, '\x1a');
  const std::string boss_last = sorted + "Boss,2:5/999";
  return {
      {"sorted, the same", sorted, sorted},
      {"sorted, the old list smaller", Nodes(120, 30), sorted},
      {"the old list ends before the later cuts", Nodes(100, 10), sorted},
      {"the old list begins after the new one", Nodes(500, 40), sorted},
      {"an old list of a heading only", Crlf({";head", ";"}), sorted},
      {"an empty old list", "", sorted},
      {"an old list without Boss lines", Crlf({";a", "Point,1,A,B,C,D,1"}),
       sorted},
      {"a far node first in the old list", far_first, sorted},
      {"a far node in the middle of the old list", far_middle, sorted},
      {"a far node in the new list", sorted, far_middle},
      {"an early node last in the old list", early_late, sorted},
      {"a far node in both", far_first, far_middle},
      {"Boss lines past 255 bytes", long_boss, long_boss},
      {"long Boss lines in the old list only", long_boss, sorted},
      {"lone LF line ends", lone_ends, lone_ends},
      {"lone CR line ends against CR LF", cr_ends, sorted},
      {"a byte 26 in the middle", eof_mid, eof_mid},
      {"a Boss line as the new list's last", sorted, boss_last},
      {"one node", Nodes(100, 1), Nodes(100, 1)},
  };
}

TEST(RangeSplitTest, CasesGiveThePlainPlan) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    for (int64_t range_bytes : {1, 60, 333, 1000, 5000}) {
      ExpectThePlainPlan(c.old_bytes, c.new_bytes, range_bytes);
    }
  }
}

// The reads of a plan, whatever the threads and however they meet: the
// faults put on reads count them, and the ranges spare the plan's.
TEST(RangeSplitTest, APlanReadsTheSameOnAnyThreads) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    for (int64_t range_bytes : {60, 333}) {
      std::set<std::string> reads;
      for (int threads : {2, 3, 8, 2, 3, 8, 8, 8}) {
        ListPair pair(c.old_bytes, c.new_bytes);
        RangePlan plan;
        PlanRanges(pair.old_list, static_cast<int64_t>(c.old_bytes.size()),
                   pair.new_list, static_cast<int64_t>(c.new_bytes.size()),
                   range_bytes, 4096, plan, threads);
        reads.insert(std::to_string(pair.disk.files.ReadsOf("old.pnt")) +
                     " reads of the old list, " +
                     std::to_string(pair.disk.files.ReadsOf("new.pnt")) +
                     " of the new, " +
                     std::to_string(pair.disk.files.BytesReadAt()) + " bytes");
      }
      EXPECT_EQ(reads.size(), 1u) << testing::PrintToString(reads);
    }
  }
}

// Reads that fail somewhere in either list: the plan fails, or holds, as
// the plain twin's does.
TEST(RangeSplitTest, FailedReadsGiveThePlainOutcome) {
  const std::string old_bytes = Nodes(100, 80);
  const std::string new_bytes = Nodes(110, 80);
  const auto old_size = static_cast<int64_t>(old_bytes.size());
  const auto new_size = static_cast<int64_t>(new_bytes.size());
  int failed = 0;
  for (int64_t part : {0, 1, 5, 9}) {
    ExpectThePlainPlan(old_bytes, new_bytes, 500, old_size * part / 10);
    ExpectThePlainPlan(old_bytes, new_bytes, 500, -1, new_size * part / 10);
    failed +=
        PlanOf(old_bytes, new_bytes, 500, 0, old_size * part / 10) == "not cut";
  }
  EXPECT_EQ(failed, 4);
}

// Random pairs of every line end, with bytes 26, and out of order now and
// then, in ranges of random sizes.
TEST(RangeSplitTest, RandomPairsGiveThePlainPlan) {
  const ListShape shape{.max_nodes = 80,
                        .max_points = 10,
                        .node_pool = 200,
                        .point_pool = 30,
                        .boss_field_percent = 20};
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    TestPair pair = RandomPair(rng, shape, static_cast<int>(seed));
    if (seed % 3 == 0) {
      const Disorder disorder{.swapped_nodes = Draw(rng, 0, 4),
                              .twice_nodes = Draw(rng, 0, 2),
                              .long_boss_lines = Draw(rng, 0, 3),
                              .odd_boss_lines = Draw(rng, 0, 2)};
      Disturb(rng, Draw(rng, 0, 1) ? pair.before : pair.after, disorder);
    }
    auto form = [&] {
      return ByteForm{.ends = static_cast<LineEnds>(Draw(rng, 0, 3)),
                      .unended = Draw(rng, 0, 1) == 1,
                      .eof_bytes = Draw(rng, 0, 3) == 0 ? 1 : 0,
                      .open_percent = 20};
    };
    const std::string old_bytes = ListBytes(pair.before, rng, form());
    const std::string new_bytes = ListBytes(pair.after, rng, form());
    const int64_t range_bytes =
        Draw(rng, 1, static_cast<int>(new_bytes.size()) / 2 + 2);
    ExpectThePlainPlan(old_bytes, new_bytes, range_bytes);
  }
}

}  // namespace
}  // namespace quill
