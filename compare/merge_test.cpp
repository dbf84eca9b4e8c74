/*
 * Runs the comparison over small pairs of pointlists and checks the exact bytes of the report, the
 * three counts and how the run ended. Most cases are rows of a table that share one test body,
 * which opens the lists on a fresh in-memory disk, calls CompareLists and reads the report back.
 * The suites group the rows by the part of the merge they reach: nodes in both lists, nodes in
 * one, line forms, sysop headers and sysop stops. The separate tests cover what a row can't hold:
 * the report entries for changed keywords, the notes on standard error and an error already
 * pending when the comparison starts.
 */
#include "compare/merge.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "pointlist/point_fields.h"
#include "testing/list_files.h"

namespace quill {
namespace {

// One row of the table. The rows fill it by position, so the order of the fields is part of every
// row: two counts exchanged still compile and only show as a failing or wrongly passing case. A
// new field belongs at the end, or every row has to change.
struct MergeCase {
  // Becomes the last part of the test's name through CaseName, so it must be unique within its
  // suite and hold only letters, digits and underscores; GoogleTest refuses other names.
  const char* name;
  // The whole bytes of the file, not a list of lines. An empty string is an empty list, and a row
  // that must end without CR LF appends its last line outside Crlf, as
  // BossLineLastInNewListEndsAOneSidedNode does with "Boss,1:1/3".
  std::string old_list;
  // Exchanged with the old list, the same texts turn new points into deleted ones. Lengths can
  // matter to the byte: in LinesEqualInTheirFirst255Bytes "Point,1," has 8 bytes and the 247
  // letters fill it up to 255, so "OLD" and "NEW" lie beyond the part compared, and the row
  // expects no change.
  std::string new_list;
  // An empty string is not the same as none: it opens a sysop list without lines, which runs out
  // at the first header looked up. IdenticalListsReadNoSysopLine passes one and still completes,
  // because a node without changes needs no header; EntriesBeforeTheStopStay passes one and stops.
  std::optional<std::string> sysop_list;  // none: no sysop list configured
  // The exact bytes, blank lines included, and these depend on the path taken. A node met while
  // both lists go on gives header, blank line, entries, blank line; a node from the rest of one
  // list gives blank line, header, blank line, entries, with nothing after them. So
  // NewNodeBThenOldRemainderC has two blank lines between its nodes, one closing the first block
  // and one opening the next.
  std::string report;
  // Other than kComplete only when a sysop list ran out. In ReverseOrderStopsAfterTheFirstNode the
  // search for 2:5020/100 passes over the line of 2:5020/200, and as the sysop list is read
  // forward only, the second node finds nothing left; the first node's block stays in the report.
  CompareEnd end;
  // Counts points that stand alone as new. The "new: " line of a changed pair is not among them:
  // PointOneChangedPointThreeNew shows two "new: " lines and expects 1 here and 1 in
  // changed_count.
  int32_t new_count;
  // A point number that occurs twice in one list leaves its second line without a partner. In
  // DuplicateOldPointNumber the old numbers 1, 1, 2 meet the new 1, 2: the first 1 pairs, the
  // second 1 is then lower than the new 2, so it counts as deleted, and 2 pairs with 2.
  int32_t deleted_count;
  // Counts pairs, not lines. Two lines pair when their numbers are equal, and a number that can't
  // be parsed is zero: "Point,x,Old" and "Point,y,New" therefore make one changed pair rather than
  // a deleted and a new point.
  int32_t changed_count;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MergeCase. Without it a failure message would show the row as raw bytes instead of its name.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

// Passed as the last argument of each suite, so that a test is named after its row instead of its
// index, and adding a row in the middle renames no other test.
std::string CaseName(const ::testing::TestParamInfo<MergeCase>& info) {
  return info.param.name;
}

// Holds no state: the test body builds the disk and the files anew for each row, so no row can see
// what another one wrote.
class CompareListsTest : public ::testing::TestWithParam<MergeCase> {};

// The one body behind all the table's suites. It takes the row's lists to files, runs the
// comparison and checks every result field the row has a value for; what a new row needs beyond
// these fields calls for a test of its own.
TEST_P(CompareListsTest, WritesTheChangeBlocks) {
  const MergeCase& c = GetParam();
  // Declared before the files that are built on its IoContext, so that it is destroyed after them.
  MemoryDisk disk;
  IoContext& io = disk.io;
  TextFile old_list{io};
  OpenWith(disk, old_list, "old.pnt", c.old_list);
  TextFile new_list{io};
  OpenWith(disk, new_list, "new.pnt", c.new_list);
  // Declared outside the condition because sysop.list points to it: the file has to live until
  // CompareLists has returned.
  TextFile sysop_list{io};
  // Left without a list when the row has none, and the headers are then the Boss lines as they
  // stand in the pointlists.
  SysopLookup sysop;
  if (c.sysop_list) {
    OpenWith(disk, sysop_list, "sysops.txt", *c.sysop_list);
    sysop.list = &sysop_list;
  }
  TextFile report{io};
  CreateForWriting(report, "report.txt");

  // Runs with the default checks, so both lists are also checked line by line and a row such as
  // NodeOrderIsByteWise, whose old list has 9:999/9 before 9:999/10, can write notes to standard
  // error. The rows don't compare those notes; the edition check tests below do.
  CompareResult result = CompareLists(old_list, new_list, report, sysop);

  // Compared as one string, so a missing or extra blank line fails the row just as a wrong entry
  // does.
  EXPECT_EQ(CloseAndRead(disk, report, "report.txt"), c.report);
  EXPECT_EQ(result.end, c.end);
  // The counts are checked apart from the report because they are kept apart from it. At a sysop
  // stop they must cover just the entries already written: EntriesBeforeTheStopStay expects 1 new
  // point for the orphan and none for the point under the header that was not found.
  EXPECT_EQ(result.counts.new_count, c.new_count);
  EXPECT_EQ(result.counts.deleted_count, c.deleted_count);
  EXPECT_EQ(result.counts.changed_count, c.changed_count);
  // The error code is shared by all files of the disk. Checking it last catches a run that gives
  // the expected bytes and yet leaves an error behind.
  EXPECT_EQ(io.pending_error, 0);
}

// Short names that keep the rows readable. They don't clash with the enumerators, which are
// reached only through CompareEnd.
constexpr CompareEnd kComplete = CompareEnd::kComplete;
constexpr CompareEnd kLong = CompareEnd::kSysopEndedLong;
constexpr CompareEnd kShort = CompareEnd::kSysopEndedShort;
// Has to be nullopt and not an empty text, which would open a sysop list that runs out at the
// first changed node.
const std::optional<std::string> kNoSysops = std::nullopt;

// Nodes in both lists: the points are compared pairwise by number.
INSTANTIATE_TEST_SUITE_P(
    PairedNodes, CompareListsTest,
    ::testing::Values(
        MergeCase{
            "PointOneChangedPointThreeNew",
            Crlf({";Pointlist", "Boss,2:5020/100",
                  "Point,1,Alpha_Station,Town,John_Smith,-Unpublished-,9600,XA",
                  "Point,2,Beta,Town,Jane_Doe,-Unpublished-,9600,XA", ";"}),
            Crlf({";Pointlist", "Boss,2:5020/100",
                  "Point,1,Alpha_Station,Town,John_Smith,-Unpublished-,9600,"
                  "XA,V34",
                  "Point,2,Beta,Town,Jane_Doe,-Unpublished-,9600,XA",
                  "Point,3,Gamma,Town,Jim_Brown,-Unpublished-,9600,XA", ";"}),
            kNoSysops,
            Crlf({"Boss,2:5020/100", "",
                  "was: 1,Alpha_Station,Town,John_Smith,-Unpublished-,9600,XA",
                  "new: 1,Alpha_Station,Town,John_Smith,-Unpublished-,9600,XA,"
                  "V34",
                  "new: 3,Gamma,Town,Jim_Brown,-Unpublished-,9600,XA", ""}),
            kComplete, 1, 0, 1},
        MergeCase{
            "OldOneTwoFourAgainstNewOneTwoThree",
            Crlf({"Boss,1:1/1", "Point,1,A", "Point,2,B", "Point,4,D", ";"}),
            Crlf({"Boss,1:1/1", "Point,1,A", "Point,2,B", "Point,3,C", ";"}),
            kNoSysops, Crlf({"Boss,1:1/1", "", "new: 3,C", "del: 4,D", ""}),
            kComplete, 1, 1, 0},
        MergeCase{
            "DuplicateOldPointNumber",
            Crlf({"Boss,1:1/1", "Point,1,A", "Point,1,B", "Point,2,C", ";"}),
            Crlf({"Boss,1:1/1", "Point,1,A", "Point,2,C", ";"}), kNoSysops,
            Crlf({"Boss,1:1/1", "", "del: 1,B", ""}), kComplete, 0, 1, 0},
        MergeCase{"DuplicateNewPointNumberAtTheEnd",
                  Crlf({"Boss,1:1/1", "Point,1,A", ";"}),
                  Crlf({"Boss,1:1/1", "Point,1,A", "Point,1,B", ";"}),
                  kNoSysops, Crlf({"Boss,1:1/1", "", "new: 1,B", ""}),
                  kComplete, 1, 0, 0},
        MergeCase{"UnparsableNumbersPairAsZero",
                  Crlf({"Boss,1:1/1", "Point,x,Old", "Point,1,A", ";"}),
                  Crlf({"Boss,1:1/1", "Point,y,New", "Point,1,A", ";"}),
                  kNoSysops,
                  Crlf({"Boss,1:1/1", "", "was: x,Old", "new: y,New", ""}),
                  kComplete, 0, 0, 1},
        MergeCase{"UnparsableNumberSortsBeforeOne",
                  Crlf({"Boss,1:1/1", "Point,1,A", ";"}),
                  Crlf({"Boss,1:1/1", "Point,1 ,Q", "Point,1,A", ";"}),
                  kNoSysops, Crlf({"Boss,1:1/1", "", "new: 1 ,Q", ""}),
                  kComplete, 1, 0, 0},
        MergeCase{
            "WholeLinesDecideAChange",
            Crlf({"Boss,1:1/1", "Point,1,abc", "Point,2,X", "Point,3,Y",
                  "Point,4,Same", ";"}),
            Crlf({"Boss,1:1/1", "Point,1,ABC", "Point,2,X ", "POINT,3,Y",
                  "Point,4,Same", ";"}),
            kNoSysops,
            Crlf({"Boss,1:1/1", "", "was: 1,abc", "new: 1,ABC", "was: 2,X",
                  "new: 2,X ", "was: Point,3,Y", "new: POINT,3,Y", ""}),
            kComplete, 0, 0, 3},
        MergeCase{"LinesEqualInTheirFirst255Bytes",
                  Crlf({"Boss,1:1/1",
                        "Point,1," + std::string(247, 'a') + "OLD", ";"}),
                  Crlf({"Boss,1:1/1",
                        "Point,1," + std::string(247, 'a') + "NEW", ";"}),
                  kNoSysops, "", kComplete, 0, 0, 0},
        MergeCase{"PointCommentsPassedOverOnBothSides",
                  Crlf({"Boss,1:1/1", "Point,1,A", ";Point 2 follows",
                        "Point,2,B", ";"}),
                  Crlf({"Boss,1:1/1", ";Point list of the node", "Point,1,A",
                        "Point,2,B2", ";"}),
                  kNoSysops,
                  Crlf({"Boss,1:1/1", "", "was: 2,B", "new: 2,B2", ""}),
                  kComplete, 0, 0, 1},
        MergeCase{"ACommentAmongThePointsEndsNothing",
                  Crlf({"Boss,1:1/1", "Point,1,A", "Point,2,B", ";",
                        "Boss,1:1/2", "Point,1,X", ";"}),
                  Crlf({"Boss,1:1/1", "Point,1,A", "; stray comment",
                        "Point,2,B", ";", "Boss,1:1/2", "Point,1,X", ";"}),
                  kNoSysops, "", kComplete, 0, 0, 0},
        MergeCase{"AnEmptyLineAmongThePointsEndsNothing",
                  Crlf({"Boss,1:1/1", "Point,1,A", "", "Point,2,B", ";",
                        "Boss,1:1/2", "Point,1,X", ";"}),
                  Crlf({"Boss,1:1/1", "Point,1,A", "Point,2,B", ";",
                        "Boss,1:1/2", "Point,1,X", ";"}),
                  kNoSysops, "", kComplete, 0, 0, 0},
        MergeCase{"PointsAfterACommentStayInTheirNode",
                  Crlf({"Boss,1:1/1", "Point,1,A", ";"}),
                  Crlf({"Boss,1:1/1", "Point,1,A", "; stray comment",
                        "Point,2,B", ";"}),
                  kNoSysops, Crlf({"Boss,1:1/1", "", "new: 2,B", ""}),
                  kComplete, 1, 0, 0},
        MergeCase{"SixCharacterPointLines", Crlf({"Boss,1:1/1", "Point,", ";"}),
                  Crlf({"Boss,1:1/1", "POINT,", ";"}), kNoSysops,
                  Crlf({"Boss,1:1/1", "", "was: Point,", "new: POINT,", ""}),
                  kComplete, 0, 0, 1}),
    CaseName);

// A change of the keyword alone: whatever the spellings, the report shows
// the two whole lines, so that the change shows; a change of the text
// after the keyword too shows as before. Each line is counted as a point.
TEST(CompareListsTest, AChangeOfTheKeywordAloneShowsBothWholeLines) {
  // One changed line within an otherwise equal node, with the text expected after "was: " and
  // "new: ". An entry normally drops the keyword when it is Point, in whatever case, or empty, and
  // shows a line with another keyword whole.
  struct Case {
    std::string old_line;
    std::string new_line;
    std::string was;  // the entries shown
    std::string now;
  };
  // The rows cover both sides of the rule. "Point,3,C" and ",3,C" would both shorten to "3,C" and
  // the pair would show no difference, so both stay whole. "Point,3,C" against "Hold,3,C" already
  // differs as "3,C" and "Hold,3,C", and "POINT,3,C" against "Point,3,D" as "3,C" and "3,D", so
  // these keep their usual form. In the last row nothing at all would be left after the keyword.
  const Case cases[] = {
      {"Point,3,C", "POINT,3,C", "Point,3,C", "POINT,3,C"},
      {"Point,3,C", ",3,C", "Point,3,C", ",3,C"},
      {",3,C", "point,3,C", ",3,C", "point,3,C"},
      {"point,3,C", "Point,3,C", "point,3,C", "Point,3,C"},
      {"Pvt,3,C", "pvt,3,C", "Pvt,3,C", "pvt,3,C"},
      {"Hold,3,C", "HOLD,3,C", "Hold,3,C", "HOLD,3,C"},
      {"Down,3,C", "down,3,C", "Down,3,C", "down,3,C"},
      {"Point,3,C", "Hold,3,C", "3,C", "Hold,3,C"},
      {"Point,3,C", ",3,D", "3,C", "3,D"},
      {"POINT,3,C", "Point,3,D", "3,C", "3,D"},
      {"Point,", ",", "Point,", ","},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old_line + " against " + c.new_line);
    // Point 1 is the same on both sides and must not appear in the report, which leaves the line
    // under test as the only entry. In the last row that line has no number and counts as zero on
    // both sides, so the two still meet after point 1 and pair.
    const Compared got =
        CompareBytes(Crlf({"Boss,1:1/1", "Point,1,A", c.old_line, ";"}),
                     Crlf({"Boss,1:1/1", "Point,1,A", c.new_line, ";"}));
    EXPECT_EQ(got.report,
              Crlf({"Boss,1:1/1", "", "was: " + c.was, "new: " + c.now, ""}));
    // A changed keyword is one changed point. The next check makes sure that neither half of the
    // pair was also counted as a lone new or deleted point.
    EXPECT_EQ(got.counts.changed_count, 1);
    EXPECT_EQ(got.counts.new_count + got.counts.deleted_count, 0);
    // Ties the count of points to the merge: a line that the report shows as a point must also be
    // one for CountsAsPoint, whichever keyword it has and even when nothing follows the comma.
    EXPECT_TRUE(CountsAsPoint(c.old_line));
    EXPECT_TRUE(CountsAsPoint(c.new_line));
  }
}

// The line forms: status keywords, the standard form with its empty keyword
// and no closing comment, and a Boss line that closes the node before it.
INSTANTIATE_TEST_SUITE_P(
    LineForms, CompareListsTest,
    ::testing::Values(
        MergeCase{
            "StatusChangeShowsTheKeyword",
            Crlf({"Boss,1:1/1", "Point,1,One", "Point,2,Two", "Hold,3,C", ";"}),
            Crlf({"Boss,1:1/1", "Point,1,One", "Hold,2,Two", "Point,3,C", ";"}),
            kNoSysops,
            Crlf({"Boss,1:1/1", "", "was: 2,Two", "new: Hold,2,Two",
                  "was: Hold,3,C", "new: 3,C", ""}),
            kComplete, 0, 0, 2},
        MergeCase{"StatusLinesPairByTheirNumbers",
                  Crlf({"Boss,1:1/1", "Down,555,Gone", "Down,855,Stays",
                        "Pvt,864,P", ";"}),
                  Crlf({"Boss,1:1/1", "Down,855,Stays", "Pvt,864,Q", ";"}),
                  kNoSysops,
                  Crlf({"Boss,1:1/1", "", "del: Down,555,Gone",
                        "was: Pvt,864,P", "new: Pvt,864,Q", ""}),
                  kComplete, 0, 1, 1},
        MergeCase{"OtherKeywordsShowWhole",
                  Crlf({"Boss,1:1/1", "Point.", "point,1,a", "Zone,2,b", ";"}),
                  Crlf({"Boss,1:1/1", "point,1,A", "Zone,2,B", ";"}), kNoSysops,
                  Crlf({"Boss,1:1/1", "", "del: Point.", "was: 1,a", "new: 1,A",
                        "was: Zone,2,b", "new: Zone,2,B", ""}),
                  kComplete, 0, 1, 2},
        MergeCase{
            "ABossLineClosesTheNodeBeforeIt",
            Crlf({"Boss,1:1/1", "Point,1,A", "Boss,1:1/2", "Point,1,B", ";"}),
            Crlf({"Boss,1:1/1", "Point,1,A", ";", "Boss,1:1/2", "Point,1,B",
                  ";"}),
            kNoSysops, "", kComplete, 0, 0, 0},
        MergeCase{"StandardFormPairsNodeByNode",
                  Crlf({"Boss,1:1/1", ",1,A", "Boss,1:1/2", ",1,B"}),
                  Crlf({"Boss,1:1/1", ",1,A", ",2,C", "Boss,1:1/2", ",1,B2"}),
                  kNoSysops,
                  Crlf({"Boss,1:1/1", "", "new: 2,C", "", "Boss,1:1/2", "",
                        "was: 1,B", "new: 1,B2", ""}),
                  kComplete, 1, 0, 1},
        MergeCase{"BossLineEndsTheOtherSidesRest",
                  Crlf({"Boss,1:1/1", ",1,A", "Boss,1:1/3", ",1,X"}),
                  Crlf({"Boss,1:1/1", ",1,A", ",2,B", "Boss,1:1/2", ",1,Y",
                        "Boss,1:1/3", ",1,X"}),
                  kNoSysops,
                  Crlf({"Boss,1:1/1", "", "new: 2,B", "", "Boss,1:1/2", "",
                        "new: 1,Y", ""}),
                  kComplete, 2, 0, 0},
        MergeCase{"BossLineEndsTheOldSideWithASysopList",
                  Crlf({"Boss,1:1/1", ",1,A", "Boss,1:1/2", ",1,X"}),
                  Crlf({"Boss,1:1/1", ",1,A", ",2,B", "Boss,1:1/2", ",1,X"}),
                  Crlf({"1:1/1 Sysop One", "1:1/2 Sysop Two"}),
                  Crlf({"Boss,1:1/1 Sysop One", "", "", "new: 2,B", ""}),
                  kComplete, 1, 0, 0},
        MergeCase{"NodeClosedByABossLineWhenTheOtherListEnds",
                  Crlf({"Boss,1:1/1", ",1,A", "Boss,1:1/2", ",1,B"}),
                  Crlf({"Boss,1:1/1", ",1,A"}), kNoSysops,
                  Crlf({"", "Boss,1:1/2", "", "del: 1,B"}), kComplete, 0, 1,
                  0}),
    CaseName);

// Nodes that only one list holds, and the lists' remainders.
INSTANTIATE_TEST_SUITE_P(
    OneSidedNodes, CompareListsTest,
    ::testing::Values(
        MergeCase{"BothListsEmpty", "", "", kNoSysops, "", kComplete, 0, 0, 0},
        MergeCase{"OnlyComments", Crlf({";A", "", ";B"}), Crlf({";C"}),
                  kNoSysops, "", kComplete, 0, 0, 0},
        MergeCase{
            "IdenticalLists",
            Crlf({";List", "Boss,1:1/1", "Point,1,A", ";", "Boss,1:1/2", ";"}),
            Crlf({";List", "Boss,1:1/1", "Point,1,A", ";", "Boss,1:1/2", ";"}),
            kNoSysops, "", kComplete, 0, 0, 0},
        MergeCase{"OldListEmpty", "",
                  Crlf({";List", "Boss,1:1/1", "Point,1,A", "Point,2,B", ";",
                        "Boss,1:1/2", "Point,1,C", ";"}),
                  kNoSysops,
                  Crlf({"", "Boss,1:1/1", "", "new: 1,A", "new: 2,B", "",
                        "Boss,1:1/2", "", "new: 1,C"}),
                  kComplete, 3, 0, 0},
        MergeCase{"NewListEmpty",
                  Crlf({";List", "Boss,1:1/1", "Point,1,A", ";", "Boss,1:1/2",
                        "Point,1,C", ";"}),
                  "", kNoSysops,
                  Crlf({"", "Boss,1:1/1", "", "del: 1,A", "", "Boss,1:1/2", "",
                        "del: 1,C"}),
                  kComplete, 0, 2, 0},
        MergeCase{
            "PointsBeforeTheFirstBossLineOldListEmpty", "",
            Crlf({";List", "Point,1,Orphan", "Boss,1:1/1", "Point,1,A", ";"}),
            kNoSysops,
            Crlf({"new: 1,Orphan", "", "Boss,1:1/1", "", "new: 1,A"}),
            kComplete, 2, 0, 0},
        MergeCase{"PointsBeforeTheFirstBossLineNewListEmpty",
                  Crlf({"Point,1,Orphan", ";", "Boss,1:1/1", "Point,1,A"}), "",
                  kNoSysops,
                  Crlf({"del: 1,Orphan", "", "Boss,1:1/1", "", "del: 1,A"}),
                  kComplete, 0, 2, 0},
        MergeCase{"PointsBeforeTheFirstBossLinePassedOverBySeek",
                  Crlf({"Point,9,Stray", "Boss,1:1/1", "Point,1,A", ";"}),
                  Crlf({"Boss,1:1/1", "Point,1,A", ";"}), kNoSysops, "",
                  kComplete, 0, 0, 0},
        MergeCase{"NewNodeBThenOldRemainderC",
                  Crlf({"Boss,1:1/1", "Point,1,A", ";", "Boss,1:1/3",
                        "Point,1,C1", "Point,2,C2", ";"}),
                  Crlf({"Boss,1:1/1", "Point,1,A", ";", "Boss,1:1/2",
                        "Point,1,B1", ";"}),
                  kNoSysops,
                  Crlf({"Boss,1:1/2", "", "new: 1,B1", "", "", "Boss,1:1/3", "",
                        "del: 1,C1", "del: 2,C2"}),
                  kComplete, 1, 2, 0},
        MergeCase{"OldNodeInTheMiddle",
                  Crlf({"Boss,1:1/1", ";", "Boss,1:1/2", "Point,1,B", "",
                        "Point,2,B2", ";", "Boss,1:1/3", ";"}),
                  Crlf({"Boss,1:1/1", ";", "Boss,1:1/3", "Point,1,C"}),
                  kNoSysops,
                  Crlf({"Boss,1:1/2", "", "del: 1,B", "del: 2,B2", "",
                        "Boss,1:1/3", "", "new: 1,C", ""}),
                  kComplete, 1, 2, 0},
        MergeCase{
            "NodeOrderIsByteWise",
            Crlf({"Boss,9:999/9", "Point,1,Nine", ";", "Boss,9:999/10",
                  "Point,1,Ten", ";"}),
            Crlf({"Boss,9:999/10", "Point,1,Ten", ";"}), kNoSysops,
            Crlf({"Boss,9:999/10", "", "new: 1,Ten", "", "", "Boss,9:999/9", "",
                  "del: 1,Nine", "", "Boss,9:999/10", "", "del: 1,Ten"}),
            kComplete, 1, 2, 0},
        MergeCase{"NodeWithoutPointsMetInTheMiddle",
                  Crlf({"Boss,1:1/1", "Point,1,A", ";", "Boss,1:1/3",
                        "Point,1,C", ";"}),
                  Crlf({"Boss,1:1/1", "Point,1,A", ";", "Boss,1:1/2", ";",
                        "Boss,1:1/3", "Point,1,C", ";"}),
                  kNoSysops, Crlf({"Boss,1:1/2", "", ""}), kComplete, 0, 0, 0},
        MergeCase{"NodeWithoutPointsMetByTheDrain",
                  Crlf({"Boss,1:1/1", "Point,1,A", ";"}),
                  Crlf({"Boss,1:1/1", "Point,1,A", ";", "Boss,1:1/2", ";"}),
                  kNoSysops, Crlf({"", "Boss,1:1/2", ""}), kComplete, 0, 0, 0},
        MergeCase{"BossLineLastInOldListIsPaired",
                  Crlf({"Boss,1:1/1", "Point,1,A", ";", "Boss,1:1/2"}),
                  Crlf({"Boss,1:1/1", "Point,1,A", ";", "Boss,1:1/2",
                        "Point,1,B", ";"}),
                  kNoSysops, Crlf({"Boss,1:1/2", "", "new: 1,B", ""}),
                  kComplete, 1, 0, 0},
        MergeCase{"BossLineLastInNewListIsPaired",
                  Crlf({"Boss,1:1/1", "Point,1,A", ";", "Boss,1:1/2",
                        "Point,1,B", ";"}),
                  Crlf({"Boss,1:1/1", "Point,1,A", ";", "Boss,1:1/2"}),
                  kNoSysops, Crlf({"Boss,1:1/2", "", "del: 1,B", ""}),
                  kComplete, 0, 1, 0},
        MergeCase{"BossLineLastInBothListsIsNoChange",
                  Crlf({"Boss,1:1/1", ",1,A", "Boss,1:1/2"}),
                  Crlf({"Boss,1:1/1", ",1,A", "Boss,1:1/2"}), kNoSysops, "",
                  kComplete, 0, 0, 0},
        MergeCase{"BossLineLastInNewListEndsAOneSidedNode",
                  Crlf({"Boss,1:1/3", "Point,1,C", ";"}),
                  Crlf({"Boss,1:1/2", "Point,1,B", ";"}) + "Boss,1:1/3",
                  kNoSysops,
                  Crlf({"Boss,1:1/2", "", "new: 1,B", "", "Boss,1:1/3", "",
                        "del: 1,C", ""}),
                  kComplete, 1, 1, 0},
        MergeCase{"BossLineLastAfterAOneSidedNodeIsPaired",
                  Crlf({"Boss,1:1/1", ",1,A", "Boss,1:1/3"}),
                  Crlf({"Boss,1:1/2", ",1,B", "Boss,1:1/3"}), kNoSysops,
                  Crlf({"Boss,1:1/1", "", "del: 1,A", "", "Boss,1:1/2", "",
                        "new: 1,B", ""}),
                  kComplete, 1, 1, 0},
        MergeCase{"BossLineLastReadByTheRestOfList", "", "Boss,1:1/1",
                  kNoSysops, Crlf({"", "Boss,1:1/1", ""}), kComplete, 0, 0, 0}),
    CaseName);

// With a sysop list, headers come from it, read forward only.
INSTANTIATE_TEST_SUITE_P(
    SysopHeaders, CompareListsTest,
    ::testing::Values(
        MergeCase{
            "TwoNodesInOrder",
            Crlf({"Boss,2:5020/100", "Point,1,A", ";", "Boss,2:5020/200",
                  "Point,1,B", ";"}),
            Crlf({"Boss,2:5020/100", "Point,1,A2", ";", "Boss,2:5020/200",
                  "Point,1,B2", ";"}),
            Crlf({"2:5020/100 John Smith", "2:5020/150 Other",
                  "2:5020/200 Jane Doe"}),
            Crlf({"Boss,2:5020/100 John Smith", "", "was: 1,A", "new: 1,A2", "",
                  "Boss,2:5020/200 Jane Doe", "", "was: 1,B", "new: 1,B2", ""}),
            kComplete, 0, 0, 2},
        MergeCase{"ReverseOrderStopsAfterTheFirstNode",
                  Crlf({"Boss,2:5020/100", "Point,1,A", ";", "Boss,2:5020/200",
                        "Point,1,B", ";"}),
                  Crlf({"Boss,2:5020/100", "Point,1,A2", ";", "Boss,2:5020/200",
                        "Point,1,B2", ";"}),
                  Crlf({"2:5020/200 Jane Doe", "2:5020/100 John Smith"}),
                  Crlf({"Boss,2:5020/100 John Smith", "", "was: 1,A",
                        "new: 1,A2", ""}),
                  kShort, 0, 0, 1},
        MergeCase{"IdenticalListsReadNoSysopLine",
                  Crlf({"Boss,1:1/1", "Point,1,A", ";"}),
                  Crlf({"Boss,1:1/1", "Point,1,A", ";"}), "", "", kComplete, 0,
                  0, 0},
        MergeCase{"UnchangedNodeReadsNoSysopLine",
                  Crlf({"Boss,1:1/1", "Point,1,A", ";", "Boss,1:1/2",
                        "Point,1,B", ";"}),
                  Crlf({"Boss,1:1/1", "Point,1,A", ";", "Boss,1:1/2",
                        "Point,1,B2", ";"}),
                  Crlf({"1:1/2 Only"}),
                  Crlf({"Boss,1:1/2 Only", "", "was: 1,B", "new: 1,B2", ""}),
                  kComplete, 0, 0, 1},
        MergeCase{
            "LineWithoutSpacePassedOver",
            Crlf({"Boss,1:1/1", "Point,1,A", ";"}),
            Crlf({"Boss,1:1/1", "Point,1,A2", ";"}),
            Crlf({"1:1/1", "1:1/1 With space"}),
            Crlf({"Boss,1:1/1 With space", "", "was: 1,A", "new: 1,A2", ""}),
            kComplete, 0, 0, 1},
        MergeCase{"BossLineWithTrailingSpaceStops",
                  Crlf({"Boss,1:1/1 ", "Point,1,A", ";"}),
                  Crlf({"Boss,1:1/1 ", "Point,1,A2", ";"}),
                  Crlf({"1:1/1 John"}), "", kShort, 0, 0, 0},
        MergeCase{
            "EmptyAddressKeepsItsBossLine",
            Crlf({"Boss,", "Point,1,A", ";", "Boss,2:5020/100", "Point,1,B",
                  ";"}),
            Crlf({"Boss,", "Point,1,A2", ";", "Boss,2:5020/100", "Point,1,B2",
                  ";"}),
            Crlf({"2:5020/100 John"}),
            Crlf({"Boss,", "", "was: 1,A", "new: 1,A2", "",
                  "Boss,2:5020/100 John", "", "was: 1,B", "new: 1,B2", ""}),
            kComplete, 0, 0, 2},
        MergeCase{"RestOfNewNodeFirstGivesTwoBlankLines",
                  Crlf({"Boss,1:1/1", ";"}),
                  Crlf({"Boss,1:1/1", "Point,1,A", "Point,2,B", ";"}),
                  Crlf({"1:1/1 John"}),
                  Crlf({"Boss,1:1/1 John", "", "", "new: 1,A", "new: 2,B", ""}),
                  kComplete, 2, 0, 0},
        MergeCase{"RestOfOldNodeFirstGivesTwoBlankLines",
                  Crlf({"Boss,1:1/1", "Point,1,A", ";"}),
                  Crlf({"Boss,1:1/1", ";"}), Crlf({"1:1/1 John"}),
                  Crlf({"Boss,1:1/1 John", "", "", "del: 1,A", ""}), kComplete,
                  0, 1, 0},
        MergeCase{"RestOfNewNodeFirstWithoutSysopListGivesOne",
                  Crlf({"Boss,1:1/1", ";"}),
                  Crlf({"Boss,1:1/1", "Point,1,A", ";"}), kNoSysops,
                  Crlf({"Boss,1:1/1", "", "new: 1,A", ""}), kComplete, 1, 0, 0},
        MergeCase{
            "SharedStepFirstThenRestOfNodeGivesOne",
            Crlf({"Boss,1:1/1", "Point,1,A", "Point,2,B", "Point,4,D", ";"}),
            Crlf({"Boss,1:1/1", "Point,1,A", "Point,2,B", "Point,3,C", ";"}),
            Crlf({"1:1/1 John"}),
            Crlf({"Boss,1:1/1 John", "", "new: 3,C", "del: 4,D", ""}),
            kComplete, 1, 1, 0},
        MergeCase{
            "RestOfListHeadersFromTheSysopList", "",
            Crlf({"Boss,1:1/1", "Point,1,A", ";", "Boss,1:1/2", "Point,1,B"}),
            Crlf({"1:1/1 John", "1:1/2 Jane"}),
            Crlf({"", "Boss,1:1/1 John", "", "new: 1,A", "", "Boss,1:1/2 Jane",
                  "", "new: 1,B"}),
            kComplete, 2, 0, 0}),
    CaseName);

// Where a header is looked up decides the console text of a sysop-list stop.
const std::string kMissing = Crlf({"2:5020/999 Nobody"});

// The sysop list kMissing has one line, for a node none of these lists hold, so the first lookup
// passes it over and runs out. The text is long when the header was wanted for the rest of a node
// or for the rest of the new list, and short for paired points, for a node met on one side only
// and for the rest of the old list. The rest of a list writes its blank line before the lookup, so
// those rows expect one blank line where the others expect an empty report.
INSTANTIATE_TEST_SUITE_P(
    SysopStopForms, CompareListsTest,
    ::testing::Values(
        MergeCase{"SharedStepShort",
                  Crlf({"Boss,2:5020/100", "Point,1,A", ";"}),
                  Crlf({"Boss,2:5020/100", "Point,1,A2", ";"}), kMissing, "",
                  kShort, 0, 0, 0},
        MergeCase{"RestOfNewNodeLong", Crlf({"Boss,2:5020/100", ";"}),
                  Crlf({"Boss,2:5020/100", "Point,1,A", ";"}), kMissing, "",
                  kLong, 0, 0, 0},
        MergeCase{"RestOfOldNodeLong",
                  Crlf({"Boss,2:5020/100", "Point,1,A", ";"}),
                  Crlf({"Boss,2:5020/100", ";"}), kMissing, "", kLong, 0, 0, 0},
        MergeCase{"NewOnlyNodeShort",
                  Crlf({"Boss,2:5020/200", "Point,1,B", ";"}),
                  Crlf({"Boss,2:5020/100", "Point,1,A", ";"}), kMissing, "",
                  kShort, 0, 0, 0},
        MergeCase{"OldOnlyNodeShort",
                  Crlf({"Boss,2:5020/100", "Point,1,A", ";"}),
                  Crlf({"Boss,2:5020/200", "Point,1,B", ";"}), kMissing, "",
                  kShort, 0, 0, 0},
        MergeCase{"RestOfNewListLong", "",
                  Crlf({"Boss,2:5020/100", "Point,1,A", ";"}), kMissing,
                  Crlf({""}), kLong, 0, 0, 0},
        MergeCase{"RestOfOldListShort",
                  Crlf({"Boss,2:5020/100", "Point,1,A", ";"}), "", kMissing,
                  Crlf({""}), kShort, 0, 0, 0},
        MergeCase{"PendingNewNodeInTheRestOfListLong",
                  Crlf({"Boss,2:5020/050", "Point,1,X", ";"}),
                  Crlf({"Boss,2:5020/100", "Point,1,A", ";"}),
                  Crlf({"2:5020/050 First"}),
                  Crlf({"Boss,2:5020/050 First", "", "del: 1,X", "", ""}),
                  kLong, 0, 1, 0},
        MergeCase{"EntriesBeforeTheStopStay", "",
                  Crlf({"Point,1,Orphan", "Boss,2:5020/100", "Point,1,A"}), "",
                  Crlf({"new: 1,Orphan", ""}), kLong, 1, 0, 0}),
    CaseName);

// The last of the order warnings of a list, after its name.
const std::string kAnyOrderHint =
    ": or put a line ANYORDER in the configuration, and quill compares the "
    "lists in canonical order\n";

// Covers the notes of a run to the end of both lists: their order, their line numbers and the
// problem counts that go back to the caller.
TEST(CompareListsEditionCheckTest, ChecksEveryLineOfBothListsAsRead) {
  MemoryDisk disk;
  IoContext& io = disk.io;
  // Numeric node order in the old list, a point out of order in the new one;
  // the node the new list lacks is met in the old list's remainder drain.
  TextFile old_list{io};
  OpenWith(disk, old_list, "old.pnt",
           Crlf({";Old", "Boss,2:5020/9", "Point,1,A", ";", "Boss,2:5020/10",
                 "Point,1,B", ";"}));
  TextFile new_list{io};
  OpenWith(disk, new_list, "new.pnt",
           Crlf({";New", "Boss,2:5020/10", "Point,2,C", "Point,1,B", ";"}));
  TextFile report{io};
  CreateForWriting(report, "report.txt");
  // No sysop list is set, so nothing can stop the run early and both lists are read to their last
  // line.
  SysopLookup sysop;
  CompareResult result = CompareLists(old_list, new_list, report, sysop);
  // A copy, taken before the report is closed, so that it holds what was written up to the end of
  // the comparison.
  const std::string notes = disk.files.standard_error;
  CloseTextFile(report);
  // Each note begins with the path the list was opened at, so these prefixes must match the names
  // given to OpenWith above.
  const std::string old_name = "quill: " + std::string("old.pnt");
  const std::string new_name = "quill: " + std::string("new.pnt");
  // The old list's notes first, then the new list's, though the new list's
  // line came first.
  EXPECT_EQ(notes,
            old_name +
                ":5: node out of order: 2:5020/10 after 2:5020/9 on line 2\n" +
                old_name +
                ": nodes out of order can be reported as deleted and again "
                "as new; sort the blocks byte-wise (Boss,2:5020/10 before "
                "Boss,2:5020/9)\n" +
                old_name + kAnyOrderHint + new_name +
                ":4: point 1 out of order in node 2:5020/10\n" + new_name +
                ": points out of order can be reported as deleted and again "
                "as new; sort the points of each node by their numbers\n" +
                new_name + kAnyOrderHint);
  // Counts the problems, not the notes: the old list has three lines on standard error for its one
  // misplaced node, the note itself and two lines of advice. The zeros show that a problem is
  // counted for its own list and under its own kind only.
  EXPECT_EQ(result.old_problems[Problem::kNodeOutOfOrder], 1);
  EXPECT_EQ(result.old_problems[Problem::kPointOutOfOrder], 0);
  EXPECT_EQ(result.new_problems[Problem::kPointOutOfOrder], 1);
  EXPECT_EQ(result.new_problems[Problem::kNodeOutOfOrder], 0);
}

// A sysop list that runs out comes last, after the lists' notes; when a
// list had nodes out of order, its note names that as the likely cause
// first.
TEST(CompareListsEditionCheckTest, ASysopListThatRunsOutIsToldAfterTheLists) {
  struct Case {
    const char* what;
    std::string old_list;
    std::string new_list;
    std::string sysop_list;
    // The whole of standard error. In the first case both lists are out of order and each gets its
    // own notes, but the sysop note names old.pnt alone as the likely cause; in the second case
    // the lists are in order and the note gives no cause.
    std::string notes;
  } cases[] = {
      {"nodes out of order in the old list",
       Crlf({"Boss,2:5020/9", "Point,1,A", ";", "Boss,2:5020/10", "Point,1,B",
             ";"}),
       Crlf({"Boss,2:5020/9", "Point,1,X", ";", "Boss,2:5020/10", "Point,2,B",
             ";"}),
       Crlf({"2:5020/10 Ten", "2:5020/9 Nine"}),
       "quill: old.pnt:4: node out of order: 2:5020/10 after 2:5020/9 on line "
       "1\n"
       "quill: old.pnt: nodes out of order can be reported as deleted and "
       "again as new; sort the blocks byte-wise (Boss,2:5020/10 before "
       "Boss,2:5020/9)\n"
       "quill: old.pnt" +
           std::string(kAnyOrderHint) +
           "quill: new.pnt:4: node out of order: 2:5020/10 after 2:5020/9 on "
           "line 1\n"
           "quill: new.pnt: nodes out of order can be reported as deleted and "
           "again as new; sort the blocks byte-wise (Boss,2:5020/10 before "
           "Boss,2:5020/9)\n"
           "quill: new.pnt" +
           kAnyOrderHint +
           "quill: sysops.txt: nodes out of order in old.pnt are the likely "
           "cause; sort the lists and the sysop list byte-wise, or put a line "
           "ANYORDER in the configuration: no line for node 2:5020/10 after "
           "line 2; the sysop list must hold the nodes in the order of the "
           "pointlists\n"},
      {"lists in order, a node missing from the sysop list",
       Crlf({"Boss,2:5020/10", "Point,1,A", ";", "Boss,2:5020/9", "Point,1,B",
             ";"}),
       Crlf({"Boss,2:5020/10", "Point,1,X", ";", "Boss,2:5020/9", "Point,2,B",
             ";"}),
       Crlf({"2:5020/9 Nine", "2:5020/10 Ten"}),
       "quill: sysops.txt: no line for node 2:5020/9 after line 2; the sysop "
       "list must hold the nodes in the order of the pointlists\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new disk for each case, as standard error gathers on it: with a shared one the second case
    // would also see the notes of the first.
    MemoryDisk disk;
    IoContext& io = disk.io;
    TextFile old_list{io};
    OpenWith(disk, old_list, "old.pnt", c.old_list);
    TextFile new_list{io};
    OpenWith(disk, new_list, "new.pnt", c.new_list);
    TextFile sysops{io};
    // The name matters here, because the last note starts with it.
    OpenWith(disk, sysops, "sysops.txt", c.sysop_list);
    SysopLookup sysop;
    sysop.list = &sysops;
    TextFile report{io};
    CreateForWriting(report, "report.txt");
    const CompareResult result =
        CompareLists(old_list, new_list, report, sysop);
    CloseTextFile(report);
    // Only that the run stopped is checked, not which console text belongs to the stop; the
    // SysopStopForms rows settle that.
    EXPECT_NE(result.end, CompareEnd::kComplete);
    EXPECT_EQ(disk.files.standard_error, c.notes);
  }
}

// The lists are such that a normal run would write a block: as in the row NewListEmpty, the old
// list's node would be reported with its point as deleted. An empty report therefore shows that
// the error stopped the merge, and not that there was nothing to say.
TEST(CompareListsPendingErrorTest, PendingErrorEndsTheComparisonAtOnce) {
  MemoryDisk disk;
  IoContext& io = disk.io;
  TextFile old_list{io};
  OpenWith(disk, old_list, "old.pnt", Crlf({"Boss,1:1/1", "Point,1,A", ";"}));
  TextFile new_list{io};
  OpenWith(disk, new_list, "new.pnt", "");
  TextFile report{io};
  CreateForWriting(report, "report.txt");
  SysopLookup sysop;
  // Set only after the files are open and the report is created, so that the comparison is the
  // first to meet the error.
  io.pending_error = 5;
  CompareResult result = CompareLists(old_list, new_list, report, sysop);
  // Cleared so that closing the report and reading it back are not done with the error still
  // pending.
  io.pending_error = 0;
  // Not even the blank line that opens the rest of a list may be written.
  EXPECT_EQ(CloseAndRead(disk, report, "report.txt"), "");
  // The end only tells whether a sysop list ran out, so it stays at kComplete here. A caller that
  // wants to know whether the comparison really reached the end of both lists has to look at
  // pending_error as well.
  EXPECT_EQ(result.end, CompareEnd::kComplete);
  EXPECT_EQ(result.counts.deleted_count, 0);
}

}  // namespace
}  // namespace quill
