/*
 * Checks what counting a list yields: Boss lines, point lines, and distinct names per net block
 * less the NOTPOINT names. Most tests write a list to an in-memory file, count it with
 * CountPlainly and compare the totals, while one drives a LineCounter by hand to reach totals no
 * list here could. The cases fix the rules on net changes, letter case, missing fields and cuts,
 * and the bigger tests cover many names and refused memory. One working set serves successive
 * counts, so they also show that it can be used again.
 */
#include "count/count_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/memory_files.h"
#include "testing/plain_count.h"
#include "testing/refused_allocations.h"

namespace quill {
namespace {

// Members are built in the order declared, so `files_` comes before `io_`, which refers to it, and
// `io_` before `list_`.
class CountLinesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Some tests leave `list_` as the count left it, and others have closed it themselves, so the
    // state decides.
    if (list_.state != FileState::kClosed) CloseTextFile(list_);
  }

  // Writes `lines`, each ended by CR LF, and opens the file for reading.
  void OpenList(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    files_.Put(kPath, bytes);
    OpenForReading(list_, kPath);
    ASSERT_EQ(list_.state, FileState::kReading);
  }

  static constexpr char kPath[] = "list.pnt";
  MemoryFiles files_;
  IoContext io_{files_};  // the context of the test's files
  TextFile list_{io_};
  SeenNames seen_;
};

// Brings a name to the form NOTPOINT names are handed over in. The cut to 30 bytes lets a 35-byte
// name match a point line whose name is equally long.
Str30 Upper30(std::string_view name) {
  Str30 s = MakeStr<30>(name);
  UpperCaseAscii(s);
  return s;
}

// Expected values are nodes, points, real points. In the keyword case nine lines count: Hold,
// down, the empty keyword, HOLD, Pvt, Down, dOWN, pvt and pOINT. Ann appears twice and the two
// Down lines have no name, which leaves Ann, Bob, Cid, Dan, Hal and Ida: six real points. Points
// ahead of the first Boss line share a block with it only if its net is 9999, hence 1 real point
// there but 2 for net 5020.
TEST_F(CountLinesTest, CountsNodesPointsAndRealPointsPerNetBlock) {
  // The first 30 bytes end at "Name_", so the variant that goes on with "?" differs only past the
  // cut and is the same name.
  const std::string kLong35 = "A_Sysop_With_A_Very_Long_Name_Here!";  // 35
  // "Point,1," and these 250 bytes make 258, so the 255-byte limit falls inside the run and the
  // name field is lost: a point, but no real point.
  const std::string kCut = std::string(250, 'x');
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> not_points;
    int32_t nodes, points, real_points;
  } cases[] = {
      {"no Boss line: one block",
       {"Point,1,a,b,Sysop_A,x", "Point,2,a,b,Sysop_B,x",
        "Point,3,a,b,SYSOP_A,x"},
       {},
       0,
       3,
       2},
      {"three points, one name, one net",
       {"Boss,2:5020/1", "Point,1,a,b,John,x", "Point,2,a,b,John,x",
        "Point,3,a,b,John,x"},
       {},
       1,
       3,
       1},
      {"the same name in two nets",
       {"Boss,2:5020/1", "Point,1,a,b,John,x", "Boss,2:5030/1",
        "Point,1,a,b,John,x"},
       {},
       2,
       2,
       2},
      {"nets 5020, 5030, 5020",
       {"Boss,2:5020/1", "Point,1,a,b,John,x", "Boss,2:5030/1",
        "Point,1,a,b,John,x", "Boss,2:5020/2", "Point,1,a,b,John,x"},
       {},
       3,
       3,
       3},
      {"two nodes of one net",
       {"Boss,2:5020/1", "Point,1,a,b,John,x", "Boss,2:5020/2",
        "Point,1,a,b,John,x"},
       {},
       2,
       2,
       1},
      {"zones 1 and 2 of net 5020",
       {"Boss,1:5020/1", "Point,1,a,b,John,x", "Boss,2:5020/2",
        "Point,1,a,b,John,x"},
       {},
       2,
       2,
       1},
      {"points before a first net of 9999",
       {"Point,1,a,b,John,x", "Boss,2:9999/1", "Point,1,a,b,John,x"},
       {},
       1,
       2,
       1},
      {"points before a first net of 5020",
       {"Point,1,a,b,John,x", "Boss,2:5020/1", "Point,1,a,b,John,x"},
       {},
       1,
       2,
       2},
      {"points before a first Boss line without a net",
       {"Point,1,a,b,John,x", "Boss,2:5020", "Point,1,a,b,John,x"},
       {},
       1,
       2,
       2},
      {"Some_Sysop and SOME_SYSOP",
       {"Boss,2:5020/1", "Point,1,a,b,Some_Sysop,x",
        "Point,2,a,b,SOME_SYSOP,x"},
       {},
       1,
       2,
       1},
      {"code page 866 small and capital letters",
       {"Boss,2:5020/1", "Point,1,a,b,\xA8\xA2\xA0\xAD,x",
        "Point,2,a,b,\x88\x82\x80\x8D,x"},
       {},
       1,
       2,
       2},
      {"spaces are part of the name",
       {"Boss,2:5020/1", "Point,1,a,b,John,x", "Point,2,a,b, John,x"},
       {},
       1,
       2,
       2},
      {"four commas, an empty fifth field",
       {"Boss,2:5020/1", "Point,1,a,b,John", "Point,2,a,b,,x"},
       {},
       1,
       2,
       0},
      {"a NOTPOINT name, in every net",
       {"Boss,2:5020/1", "Point,1,a,b,Nobody,x", "Point,2,a,b,John,x",
        "Boss,2:5030/1", "Point,1,a,b,nobody,x"},
       {"NOBODY"},
       2,
       3,
       1},
      {"empty lines and comments start no block",
       {"", "Boss,2:5020/1", "", "Point,1,a,b,John,x", ";", ";A comment",
        "Point,2,a,b,John,x", ""},
       {},
       1,
       2,
       1},
      {"lines beginning with 'b' or a space count nothing, 'point' counts",
       {"Boss,2:5020/1", "Point,1,a,b,John,x", "point,2,a,b,Jim,x",
        "boss,2:5030/1", "Point,3,a,b,John,x", " Point,4,a,b,Jim,x"},
       {},
       1,
       3,
       2},
      {"every point keyword counts in any case, others not",
       {"Boss,2:5020/1", "Hold,1,a,b,Ann,x", "down,2,a,b,Bob,x", ",3,a,b,Cid,x",
        "HOLD,4,a,b,Ann,x", "Pvt,5,a,b,Dan,x", "Zone,6,a,b,Eve,x",
        "hol,7,a,b,Fay,x", "Downs,8,a,b,Gus,x", "Down", "dOWN,9",
        "pvt,10,a,b,Hal,x", "pOINT,11,a,b,Ida,x", "pvts,12,a,b,Jo,x"},
       {},
       1,
       9,
       6},
      {"a repeated Boss line counts twice",
       {"Boss,2:5020/1", "Boss,2:5020/1"},
       {},
       2,
       0,
       0},
      {"a long name counts once per net",
       {"Boss,2:5020/1", "Point,1,a,b," + kLong35 + ",x",
        "Point,2,a,b," + kLong35 + ",x",
        "Point,3,a,b," + kLong35.substr(0, 30) + "?,x"},
       {},
       1,
       3,
       1},
      {"a long NOTPOINT name matches",
       {"Boss,2:5020/1", "Point,1,a,b," + kLong35 + ",x"},
       {kLong35},
       1,
       1,
       0},
      {"the fifth comma behind the 255-byte cut",
       {"Boss,2:5020/1", "Point,1," + kCut + ",b,John,x"},
       {},
       1,
       1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenList(c.lines);
    std::vector<Str30> not_points;
    for (const std::string& name : c.not_points) {
      // The table spells these names freely; they are folded here, before the count sees them.
      not_points.push_back(Upper30(name));
    }
    ListCounts counts = CountPlainly(list_, not_points, seen_);
    EXPECT_EQ(counts.nodes, c.nodes);
    EXPECT_EQ(counts.points, c.points);
    EXPECT_EQ(counts.real_points, c.real_points);
    EXPECT_EQ(io_.pending_error, 0);
    // The next case writes the same path and opens the same `list_`.
    CloseTextFile(list_);
  }
}

TEST(LineCounterTest, CountsGoOnPastThirtyOneBits) {
  // A list of more than 2^31 lines, started near the edge instead of read.
  SeenNames seen;
  // Holds a pointer to `seen`, which therefore has to live at least as long.
  LineCounter counter;
  StartCounting(counter, {}, seen);
  const int64_t edge = INT32_MAX;
  // Set after StartCounting, which begins a count from the start. INT32_MAX + 1 no longer fits 32
  // bits, so a single line carries each total over the edge.
  counter.counts = {edge, edge, edge};
  // "P" counts as a point but has no name, so points rise by two and real points by one.
  const Str255 lines[] = {MakeStr("Boss,2:5020/1"), MakeStr("P"),
                          MakeStr("Point,1,a,b,John,x")};
  for (const Str255& line : lines) CountLine(counter, line.view());
  // John's name is still in flight after so few lines; CountsOf lands it, while reading
  // `counter.counts` directly could miss it.
  const ListCounts counts = CountsOf(counter);
  EXPECT_EQ(counts.nodes, edge + 1);
  EXPECT_EQ(counts.points, edge + 2);
  EXPECT_EQ(counts.real_points, edge + 1);
}

// 25,000 of the names are left out, so each net has 75,000 real points and the two have 150,000.
// NOTPOINT lines still count as points, which makes 200,000. The second net shows that the
// NOTPOINT set outlasts a change of block.
TEST_F(CountLinesTest, ManyNotPointNamesEachLeaveTheirPointsOut) {
  // Every fourth of 100,000 names is a NOTPOINT name, in two nets.
  std::vector<Str30> not_points;
  for (int i = 0; i < 100000; i += 4) {
    not_points.push_back(MakeStr<30>("SYSOP" + std::to_string(i)));
  }
  std::vector<std::string> lines;
  for (const char* boss : {"Boss,2:5020/1", "Boss,2:5030/1"}) {
    lines.push_back(boss);
    for (int i = 0; i < 100000; ++i) {
      lines.push_back("Point,1,a,b,Sysop" + std::to_string(i) + ",x");
    }
  }
  OpenList(lines);
  ListCounts counts = CountPlainly(list_, not_points, seen_);
  EXPECT_EQ(counts.points, 200000);
  EXPECT_EQ(counts.real_points, 150000);
}

TEST_F(CountLinesTest, ACountRefusedItsMemorySaysSo) {
  if (!kAllocationsCanBeRefused) GTEST_SKIP() << "no operator new of ours";
  // 100,000 names in one net, or 100,000 NOTPOINT names, need a table of
  // several MiB; tables of 1 MiB and more are refused.
  std::vector<std::string> many_names = {"Boss,2:5020/1"};
  std::vector<std::string> few_names = {"Boss,2:5020/1"};
  std::vector<Str30> many_not_points;
  for (int i = 0; i < 100000; ++i) {
    many_names.push_back("Point,1,a,b,Sysop" + std::to_string(i) + ",x");
    // Only ten distinct names, so the block's own set stays small and the NOTPOINT names alone
    // need the big table.
    few_names.push_back("Point,1,a,b,Sysop" + std::to_string(i % 10) + ",x");
    many_not_points.push_back(MakeStr<30>("NOBODY" + std::to_string(i)));
  }
  const std::vector<Str30> none;
  struct Case {
    const char* what;
    const std::vector<std::string>& lines;
    const std::vector<Str30>& not_points;
  } cases[] = {
      {"the block's names", many_names, none},
      {"the NOTPOINT names", few_names, many_not_points},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Done before allocations are refused, because the file's text itself takes more than 1 MiB.
    OpenList(c.lines);
    ListCounts counts;
    {
      // Refusal lasts only to the end of this scope, so the checks and the second count have
      // memory again.
      RefusedAllocations refused(1 << 20);
      counts = CountPlainly(list_, c.not_points, seen_);
    }
    EXPECT_TRUE(counts.out_of_memory);
    // With the memory, the same list counts in full.
    if (list_.state != FileState::kClosed) CloseTextFile(list_);
    OpenForReading(list_, kPath);
    // Uses the same `seen_` that was just refused memory, so a refusal must not carry over into
    // the next count.
    counts = CountPlainly(list_, c.not_points, seen_);
    EXPECT_FALSE(counts.out_of_memory);
    EXPECT_EQ(counts.points, 100000);
    CloseTextFile(list_);
  }
}

TEST_F(CountLinesTest, ManyDistinctNamesInOneNetAllCount) {
  std::vector<std::string> lines = {"Boss,2:5020/1"};
  const int kNames = 50000;
  for (int i = 0; i < kNames; ++i) {
    lines.push_back("Point," + std::to_string(i) + ",a,b,Sysop" +
                    std::to_string(i) + ",x");
  }
  // Repeats the block's first name in capitals after 49,999 others have joined the set: it adds a
  // point but no real point, so early names must still be found once the set is large.
  lines.push_back("Point,1,a,b,SYSOP0,x");
  OpenList(lines);
  ListCounts counts = CountPlainly(list_, {}, seen_);
  EXPECT_EQ(counts.points, kNames + 1);
  EXPECT_EQ(counts.real_points, kNames);
}

}  // namespace
}  // namespace quill
