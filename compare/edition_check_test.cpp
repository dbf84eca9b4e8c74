/*
 * Runs small lists through the check and compares the notes with the text expected. NotesOf does
 * the work: it starts a check, feeds it the lines, finishes it and returns what reached the
 * standard error kept in memory. Two parameterized suites share CheckCase, one for lists compared
 * as they stand and one with order_noted set, while the cap tests build longer lists with
 * NodesDescending to get past ten notes of a kind. Line numbers in the expected notes count the
 * entries of `lines` from 1.
 */
#include "compare/edition_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "testing/memory_files.h"

namespace quill {
namespace {

// One row of the tables below. The notes are compared as a whole, so one too many, one missing or
// two swapped fail the case.
struct CheckCase {
  const char* name;
  std::vector<std::string> lines;  // a line over 255 bytes is checked as cut
  std::string notes;               // what standard error gets
};

// GoogleTest finds this by argument-dependent lookup and prints a parameter by its name instead of
// its raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// Checks `lines` as the list "NEW.PNT" and gives the notes written.
std::string NotesOf(const std::vector<std::string>& lines,
                    ProblemCounts* counts = nullptr, bool order_noted = false) {
  // The check keeps a pointer to `files`, which therefore has to live until FinishEditionCheck has
  // written its notes.
  MemoryFiles files;
  EditionCheck check;
  StartEditionCheck(check, files, "NEW.PNT", order_noted);
  for (const std::string& line : lines) {
    // The check gets at most 255 bytes, while the full size decides whether the line counts as
    // cut: 256 bytes do, 255 do not. Kind and number are read from the shortened text.
    std::string_view seen = std::string_view(line).substr(0, 255);
    CheckLine(check, seen, KindOf(seen), PointNumber(seen), line.size() > 255);
  }
  // The closing notes are part of the expected text, so this has to run before standard_error is
  // read.
  FinishEditionCheck(check);
  if (counts != nullptr) *counts = check.counts;
  return files.standard_error;
}

class EditionCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(EditionCheckTest, WritesItsNotes) {
  EXPECT_EQ(NotesOf(GetParam().lines), GetParam().notes);
}

// A std::string and not a literal, so that the tables can join it to literals with +. The order it
// asks for is by bytes: "10" sorts before "9" because '1' is smaller than '9'.
const std::string kNodeConsequence =
    "quill: NEW.PNT: nodes out of order can be reported as deleted and again "
    "as new; sort the blocks byte-wise (Boss,2:5020/10 before "
    "Boss,2:5020/9)\n";
// There is no line number after the name, because FinishEditionCheck passes 0 for notes about the
// list as a whole.
const std::string kPointConsequence =
    "quill: NEW.PNT: points out of order can be reported as deleted and "
    "again as new; sort the points of each node by their numbers\n";
// The last line of the order warnings.
const std::string kAnyOrderHint =
    "quill: NEW.PNT: or put a line ANYORDER in the configuration, and quill "
    "compares the lists in canonical order\n";

// The notes come in line order, then the closing ones. In PointsOutOfOrderAndTwice the closing
// note on order stands in for the one on repeats, which PointListedTwice shows by itself. "Stray
// text" gives two notes for one line: its keyword is foreign, and its number reads as 0, which is
// out of order after 16. Points ahead of the first Boss line are checked for their keyword but not
// for order. The line of exactly 255 semicolons in the clean list marks the limit below which
// nothing is cut.
INSTANTIATE_TEST_SUITE_P(
    Lists, EditionCheckTest,
    ::testing::Values(
        CheckCase{"CleanListSaysNothing",
                  {";Heading", "", "Boss,2:5020/10", "Point,1,A", ";Point x",
                   "Point,2,B", ";", "Boss,2:5020/9", "Point,1,C", ";",
                   std::string(255, ';')},
                  ""},
        CheckCase{"EachNodeStartsItsPointsAfresh",
                  {"Boss,1:1/1", "Point,7,A", ";", "Boss,1:1/2", "Point,1,B"},
                  ""},
        CheckCase{"NumericNodeOrder",
                  {"Boss,2:5020/9", "Point,1,A", ";", "Boss,2:5020/10"},
                  "quill: NEW.PNT:4: node out of order: 2:5020/10 after "
                  "2:5020/9 on line 1\n" +
                      kNodeConsequence + kAnyOrderHint},
        CheckCase{"NodeListedTwice",
                  {";", "Boss,2:5020/9", ";", "Boss,2:5020/9", ";"},
                  "quill: NEW.PNT:4: node listed twice: 2:5020/9, as on line "
                  "2\n"
                  "quill: NEW.PNT: the later block of a node listed twice can "
                  "be reported as a node of its own; keep one block per "
                  "node\n"},
        CheckCase{"NodesComparedWithTheOneJustBefore",
                  {"Boss,1:1/1", "Boss,1:1/3", "Boss,1:1/2", "Boss,1:1/4"},
                  "quill: NEW.PNT:3: node out of order: 1:1/2 after 1:1/3 on "
                  "line 2\n" +
                      kNodeConsequence + kAnyOrderHint},
        CheckCase{"PointsOutOfOrderAndTwice",
                  {"Boss,2:5020/9", "Point,2,A", "Point,1,B", ";Point x",
                   "Point,1,C"},
                  "quill: NEW.PNT:3: point 1 out of order in node 2:5020/9\n"
                  "quill: NEW.PNT:5: point 1 listed twice in node 2:5020/9, "
                  "first on line 3\n" +
                      kPointConsequence + kAnyOrderHint},
        CheckCase{"PointListedTwiceApart",
                  {"Boss,2:5020/1", "Point,5,E", "Point,3,C", "Point,5,NEW",
                   "Point,9,I", "Point,4,D", "Point,3,C", "Point,6,F", ";",
                   "Boss,2:5020/2", "Point,5,E", "Point,9,I"},
                  "quill: NEW.PNT:3: point 3 out of order in node 2:5020/1\n"
                  "quill: NEW.PNT:4: point 5 listed twice in node 2:5020/1, "
                  "first on line 2\n"
                  "quill: NEW.PNT:6: point 4 out of order in node 2:5020/1\n"
                  "quill: NEW.PNT:7: point 3 listed twice in node 2:5020/1, "
                  "first on line 3\n" +
                      kPointConsequence + kAnyOrderHint},
        CheckCase{"PointListedTwice",
                  {"Boss,2:5020/9", "Point,4,A", "Point,4,B"},
                  "quill: NEW.PNT:3: point 4 listed twice in node 2:5020/9, "
                  "first on line 2\n"
                  "quill: NEW.PNT: the later line of a point listed twice can "
                  "be reported as new or deleted; keep one line per point\n"},
        CheckCase{"OnlyOtherKeywordsAreNoPointLines",
                  {"Boss,2:5020/9", "Hold,1,A", "Pvt,2,Station", "DOWN,13,C",
                   ",14,Ex", "point,15,D", "Zone,16,E", "Stray text"},
                  "quill: NEW.PNT:7: not a Point line; its number reads as 16\n"
                  "quill: NEW.PNT:8: not a Point line; its number reads as 0\n"
                  "quill: NEW.PNT:8: point 0 out of order in node 2:5020/9\n" +
                      kPointConsequence + kAnyOrderHint},
        CheckCase{"StatusPointsOrderByTheirNumbers",
                  {"Boss,2:5020/9", "Point,3,A", "Down,2,B", ",2,C"},
                  "quill: NEW.PNT:3: point 2 out of order in node 2:5020/9\n"
                  "quill: NEW.PNT:4: point 2 listed twice in node 2:5020/9, "
                  "first on line 3\n" +
                      kPointConsequence + kAnyOrderHint},
        CheckCase{"PointLinesBeforeTheFirstNodeHaveNoOrder",
                  {"Point,5,A", "Point,1,B", "Held,1,C"},
                  "quill: NEW.PNT:3: not a Point line; its number reads as "
                  "1\n"},
        CheckCase{"CutLines",
                  {std::string(256, ';'), "Boss,1:1/1",
                   "Point,1," + std::string(300, 'x')},
                  "quill: NEW.PNT:1: line cut to 255 bytes\n"
                  "quill: NEW.PNT:3: line cut to 255 bytes\n"}));

std::vector<std::string> NodesDescending(int count) {
  std::vector<std::string> lines;
  for (int i = count; i > 0; --i) {
    char boss[32];
    // The two digits make byte order agree with number order up to 99; without them 1:1/9 after
    // 1:1/10 would be in order.
    std::snprintf(boss, sizeof boss, "Boss,1:1/%02d", i);
    lines.push_back(boss);
    lines.push_back(";");
  }
  return lines;
}

TEST(EditionCheckCapTest, TenLinesOfAKindThenHowManyMore) {
  std::vector<std::string> lines = NodesDescending(14);
  std::string notes = NotesOf(lines);
  // Thirteen nodes are out of order; ten are shown.
  EXPECT_NE(notes.find("NEW.PNT:21: node out of order: 1:1/04 after 1:1/05 "
                       "on line 19\n"),
            std::string::npos);
  EXPECT_EQ(notes.find("NEW.PNT:23:"), std::string::npos);
  EXPECT_NE(notes.find("quill: NEW.PNT: and 3 more nodes out of order or "
                       "listed twice\n" +
                       kNodeConsequence),
            std::string::npos);
  // Ten nodes shown, the line with the rest, the consequence and the ANYORDER hint make 13.
  EXPECT_EQ(std::count(notes.begin(), notes.end(), '\n'), 13);
}

// Takes two kinds past their caps and a third to one problem, to show that a full cap does not
// silence another kind.
TEST(EditionCheckCapTest, EachKindHasItsOwnCap) {
  std::vector<std::string> lines = NodesDescending(12);  // 11 out of order
  // In order after the last built node, 1:1/01, since '1' is greater than '0' byte-wise; so the
  // count of nodes out of order stays at 11.
  lines.push_back("Boss,1:1/1");
  lines.push_back("Boss,1:1/1");  // listed twice: shares the node cap
  // Points 0 to 11 in order, of a keyword the lists do not use.
  for (int i = 0; i < 12; ++i) lines.push_back("Xx," + std::to_string(i));
  // Smaller than the node's smallest number, 0, so it is new to the node and counts as out of
  // order, not as listed twice.
  lines.push_back("Point,-1,A");  // out of order after the 11
  ProblemCounts counts;
  std::string notes = NotesOf(lines, &counts);
  EXPECT_EQ(counts[Problem::kNodeOutOfOrder], 11);
  EXPECT_EQ(counts[Problem::kNodeTwice], 1);
  EXPECT_EQ(counts[Problem::kNotPointLine], 12);
  EXPECT_EQ(counts[Problem::kPointOutOfOrder], 1);
  EXPECT_EQ(counts[Problem::kPointTwice], 0);
  // 11 out of order and 1 listed twice make 12 in the shared cap, which leaves 2 unshown.
  EXPECT_NE(notes.find("and 2 more nodes out of order or listed twice\n"),
            std::string::npos);
  EXPECT_NE(notes.find("and 2 more point lines that are not Point lines\n"),
            std::string::npos);
  EXPECT_NE(notes.find("point -1 out of order in node 1:1/1\n"),
            std::string::npos);
  // A single point problem stays under its cap, so there is no line for a rest.
  EXPECT_EQ(notes.find("more points"), std::string::npos);
  // The repeat came twelfth in its kind and is not shown, and the closing advice on repeats gives
  // way to the one on order.
  EXPECT_EQ(notes.find("node listed twice"), std::string::npos);
}

// Lists compared in canonical order: nodes and points out of order are
// summed up in one line at the end; every other problem is told as always.
class OrderNotedTest : public ::testing::TestWithParam<CheckCase> {};

// The same helper with order_noted set, so a difference from the first suite comes from that flag.
TEST_P(OrderNotedTest, SumsUpTheOrder) {
  EXPECT_EQ(NotesOf(GetParam().lines, nullptr, true), GetParam().notes);
}

// In NumericNodeOrder, 2:5020/10 sorts before 2:5020/9 and 2:463/1 before 2:5020/100, while
// 2:5020/100 follows 2:5020/10 in order; that makes 2 nodes. TwiceIsStillTold has both notes on
// repeats next to the summary, since the order warnings no longer take their place. In
// TwiceAnywhereInTheNode the 3 lowers the node's smallest number, the second 5 is still found, and
// the 3 of the next node is no repeat.
INSTANTIATE_TEST_SUITE_P(
    Lists, OrderNotedTest,
    ::testing::Values(
        CheckCase{"CleanListSaysNothing",
                  {";Heading", "Boss,2:5020/10", "Point,1,A", ";",
                   "Boss,2:5020/9", "Point,1,C", ";"},
                  ""},
        CheckCase{"NumericNodeOrder",
                  {"Boss,2:5020/9", "Point,1,A", ";", "Boss,2:5020/10",
                   "Boss,2:5020/100", "Boss,2:463/1"},
                  "quill: NEW.PNT: 2 nodes and 0 points not in order; "
                  "compared in canonical order\n"},
        CheckCase{"TwiceIsStillTold",
                  {"Boss,2:5020/9", "Point,2,A", "Point,1,B", "Point,1,C",
                   "Held,3,D", ";", "Boss,2:5020/9"},
                  "quill: NEW.PNT:4: point 1 listed twice in node 2:5020/9, "
                  "first on line 3\n"
                  "quill: NEW.PNT:5: not a Point line; its number reads as 3\n"
                  "quill: NEW.PNT:7: node listed twice: 2:5020/9, as on line "
                  "1\n"
                  "quill: NEW.PNT: the later block of a node listed twice can "
                  "be reported as a node of its own; keep one block per "
                  "node\n"
                  "quill: NEW.PNT: the later line of a point listed twice can "
                  "be reported as new or deleted; keep one line per point\n"
                  "quill: NEW.PNT: 0 nodes and 1 points not in order; "
                  "compared in canonical order\n"},
        CheckCase{"TwiceAnywhereInTheNode",
                  {"Boss,2:5020/1", "Point,5,E", "Point,3,C", "Point,5,NEW",
                   "Point,7,G", ";", "Boss,2:5020/2", "Point,3,C"},
                  "quill: NEW.PNT:4: point 5 listed twice in node 2:5020/1, "
                  "first on line 2\n"
                  "quill: NEW.PNT: the later line of a point listed twice can "
                  "be reported as new or deleted; keep one line per point\n"
                  "quill: NEW.PNT: 0 nodes and 1 points not in order; "
                  "compared in canonical order\n"}));

// The 13 nodes out of order would fill the node cap if they counted towards it, and then none of
// the ten repeats would be shown.
TEST(OrderNotedCapTest, NodesOutOfOrderLeaveTheCapToTheOthers) {
  std::vector<std::string> lines = NodesDescending(14);  // 13 out of order
  for (int i = 0; i < 10; ++i) lines.push_back("Boss,1:1/01");  // 10 twice
  ProblemCounts counts;
  std::string notes = NotesOf(lines, &counts, true);
  EXPECT_EQ(counts[Problem::kNodeOutOfOrder], 13);
  EXPECT_EQ(counts[Problem::kNodeTwice], 10);
  // Ten repeats, the advice on nodes listed twice and the summary make 12.
  EXPECT_EQ(std::count(notes.begin(), notes.end(), '\n'), 12);
  // Holds for the summary as well, which says "not in order".
  EXPECT_EQ(notes.find("out of order"), std::string::npos);
  EXPECT_EQ(notes.find("more"), std::string::npos);
  EXPECT_NE(notes.find("quill: NEW.PNT:38: node listed twice"),
            std::string::npos);
  EXPECT_NE(notes.find("quill: NEW.PNT: 13 nodes and 0 points not in order; "
                       "compared in canonical order\n"),
            std::string::npos);
}

}  // namespace
}  // namespace quill
