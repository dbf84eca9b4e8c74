#include "compare/canonical_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "compare/merge.h"
#include "platform/held_lines.h"
#include "testing/list_files.h"
#include "testing/refused_allocations.h"

namespace quill {
namespace {

// The canonical edition of `bytes` as file bytes, and what was found.
struct Canonical {
  std::string bytes;
  CanonicalResult result;
  std::string notes;       // what standard error got
  int64_t read_again = 0;  // the bytes read again at offsets for `bytes`
};

// The bytes of an open file from where it stands, each line ended by CR LF.
std::string ReadAll(TextFile& file) {
  std::string bytes;
  Str255 line;
  while (!AtEndOfFile(file)) {
    ReadLine(file, line);
    bytes.append(line.view());
    bytes.append("\r\n");
  }
  return bytes;
}

// How the list is read: as a regular file, whose point lines are read
// again from it, or as bytes that cannot be read again, as from a FIFO,
// whose lines are all held.
enum class Way { kFile, kBytes };

Canonical MakeCanonical(const std::string& bytes, uint64_t limit = kMaxHeldSize,
                        Way way = Way::kFile) {
  MemoryDisk disk;
  IoContext& io = disk.io;
  TextFile list{io};
  if (way == Way::kFile) {
    OpenWith(disk, list, "list.pnt", bytes);
  } else {
    OpenForReadingBytes(list, bytes, "list.pnt");
  }
  TextFile canonical{io};
  CanonicalEdition edition;
  Canonical out;
  out.result = OpenCanonicalEdition(list, edition, canonical, limit);
  if (out.result.end == HoldEnd::kHeld) {
    EXPECT_EQ(canonical.state, FileState::kReading);
    const int64_t before = disk.files.BytesReadAt();
    out.bytes = ReadAll(canonical);
    out.read_again = disk.files.BytesReadAt() - before;
    CloseTextFile(canonical);
  } else {
    EXPECT_EQ(canonical.state, FileState::kClosed);
  }
  EXPECT_EQ(io.pending_error, 0);
  out.notes = disk.files.standard_error;
  return out;
}

struct LayoutCase {
  const char* name;
  std::string edition;
  std::string canonical;
  int64_t nodes_out_of_order;
  int64_t points_out_of_order;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class CanonicalLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(CanonicalLayoutTest, GivesTheLayoutTheComparisonNeeds) {
  const LayoutCase& c = GetParam();
  for (Way way : {Way::kFile, Way::kBytes}) {
    SCOPED_TRACE(way == Way::kFile ? "read again" : "held");
    Canonical out = MakeCanonical(c.edition, kMaxHeldSize, way);
    ASSERT_EQ(out.result.end, HoldEnd::kHeld);
    EXPECT_EQ(out.bytes, c.canonical);
    EXPECT_EQ(out.result.problems[Problem::kNodeOutOfOrder],
              c.nodes_out_of_order);
    EXPECT_EQ(out.result.problems[Problem::kPointOutOfOrder],
              c.points_out_of_order);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CanonicalLayoutTest,
    ::testing::Values(
        LayoutCase{"Empty", "", "", 0, 0},
        LayoutCase{"HeadingOnly", Crlf({";List", ";", ""}),
                   Crlf({";List", ";", ""}), 0, 0},
        LayoutCase{"AlreadyCanonical",
                   Crlf({";List", "Boss,2:5020/10", "Point,1,A", "Point,2,B",
                         ";", "Boss,2:5020/9", "Point,1,C", ";"}),
                   Crlf({";List", "Boss,2:5020/10", "Point,1,A", "Point,2,B",
                         ";", "Boss,2:5020/9", "Point,1,C", ";"}),
                   0, 0},
        LayoutCase{"NumericNodeOrderBecomesByteWise",
                   Crlf({";List", "Boss,2:5020/9", "Point,1,A", ";",
                         "Boss,2:5020/10", "Point,1,B", ";", "Boss,2:5020/100",
                         "Point,1,C", ";", "Boss,2:463/1", "Point,1,D", ";"}),
                   Crlf({";List", "Boss,2:463/1", "Point,1,D", ";",
                         "Boss,2:5020/10", "Point,1,B", ";", "Boss,2:5020/100",
                         "Point,1,C", ";", "Boss,2:5020/9", "Point,1,A", ";"}),
                   2, 0},
        LayoutCase{"PointsInHubOrderBecomeAscending",
                   Crlf({"Boss,2:5020/1", "Point,30,C", "Point,2,A",
                         "Point,7,B", "Point,-3,M", "Point,x,Z", ";"}),
                   Crlf({"Boss,2:5020/1", "Point,-3,M", "Point,x,Z",
                         "Point,2,A", "Point,7,B", "Point,30,C", ";"}),
                   0, 2},
        LayoutCase{
            "EqualKeysKeepTheirFileOrder",
            Crlf({"Boss,2:5020/2", "Point,1,First", "Point,1,Second", ";",
                  "Boss,2:5020/1", "Point,2,Q", "Point,1,P", "Point,2,R", ";",
                  "Boss,2:5020/2", "Point,1,Third", ";"}),
            Crlf({"Boss,2:5020/1", "Point,1,P", "Point,2,Q", "Point,2,R", ";",
                  "Boss,2:5020/2", "Point,1,First", "Point,1,Second", ";",
                  "Boss,2:5020/2", "Point,1,Third", ";"}),
            1, 1},
        LayoutCase{
            "CommentsInsideBlocksAreDropped",
            Crlf({";Heading", "", "Boss,2:5020/1", ";Point 3 follows",
                  "Point,3,C", ";A remark", "", "Point,1,A", ";", ";",
                  "Boss,2:5020/2", ";Point", "Point,1,B", ";End of list"}),
            Crlf({";Heading", "", "Boss,2:5020/1", "Point,1,A", "Point,3,C",
                  ";", "Boss,2:5020/2", "Point,1,B", ";"}),
            0, 1},
        // What stands before the first Boss line stays as it is, points
        // included.
        LayoutCase{"LinesBeforeTheFirstBossLineStay",
                   Crlf({";Heading", "Point,9,Stray", ";", "Point,1,Early",
                         "Boss,2:5020/1", "Point,1,A", ";"}),
                   Crlf({";Heading", "Point,9,Stray", ";", "Point,1,Early",
                         "Boss,2:5020/1", "Point,1,A", ";"}),
                   0, 0},
        // Every line that begins with "B" opens a block, closed or not.
        LayoutCase{
            "UnclosedBlocksAndALastBossLineAreClosed",
            Crlf({"Boss,2:5020/3", "Point,1,C", "Boss,2:5020/1", "Bogus",
                  "boss,2:5020/9"}) +
                "Boss,2:5020/2",
            Crlf({"Bogus", "boss,2:5020/9", ";", "Boss,2:5020/1", ";",
                  "Boss,2:5020/2", ";", "Boss,2:5020/3", "Point,1,C", ";"}),
            2, 0},
        LayoutCase{"LinesAreTheReadersLines",
                   std::string(";")
                       .append(300, 'h')
                       .append("\r\nBoss,2:5020/1\r\nPoint,1,")
                       .append(300, 'a')
                       .append("\r\n\x1aPoint,2,after the end\r\n"),
                   Crlf({std::string(";").append(254, 'h'), "Boss,2:5020/1",
                         std::string("Point,1,").append(247, 'a'), ";"}),
                   0, 0}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
      return std::string(info.param.name);
    });

// The checks run on the list as it is read: its own line numbers, and one
// line that sums up what was out of order.
TEST(CanonicalOrderTest, ChecksTheListAsItIsRead) {
  Canonical out = MakeCanonical(
      Crlf({";List", "Boss,2:5020/9", "Point,2,B", "Point,1,A", ";",
            "Boss,2:5020/10", "Held,1,C", "Point,1,D", ";"}));
  const std::string& notes = out.notes;
  ASSERT_EQ(out.result.end, HoldEnd::kHeld);
  // "quill: " and the list's path.
  const std::string name = notes.substr(0, notes.find(".pnt") + 4);
  EXPECT_EQ(
      notes,
      name + ":7: not a Point line; its number reads as 1\n" + name +
          ":8: point 1 listed twice in node 2:5020/10, first on line 7\n" +
          name +
          ": the later line of a point listed twice can be reported as "
          "new or deleted; keep one line per point\n" +
          name +
          ": 1 nodes and 1 points not in order; compared in canonical "
          "order\n");
}

TEST(CanonicalOrderTest, AnEditionOverTheLimitIsNotHeld) {
  const std::string edition =
      Crlf({"Boss,2:5020/2", "Point,1,A", ";", "Boss,2:5020/1", ";"});
  // Held from bytes, the lines count one byte each for their line ends,
  // whose CR LF take two: the limit falls between the two sizes.
  const uint64_t counted = edition.size() - 5;
  EXPECT_EQ(MakeCanonical(edition, counted, Way::kBytes).result.end,
            HoldEnd::kHeld);
  for (Way way : {Way::kFile, Way::kBytes}) {
    EXPECT_EQ(MakeCanonical(edition, edition.size(), way).result.end,
              HoldEnd::kHeld);
    EXPECT_EQ(MakeCanonical(edition, counted - 1, way).result.end,
              HoldEnd::kCannotHold);
  }
}

// Memory refused from the first allocation of the edition check on, on a
// thread of the edition's own as the new list's edition under ANYORDER is
// made: an edition not held, nothing thrown out of the thread.
TEST(CanonicalOrderTest, MemoryRefusedForTheCheckIsAnEditionNotHeld) {
  if (!kAllocationsCanBeRefused) GTEST_SKIP() << "no operator new of ours";
  const std::string edition =
      Crlf({"Boss,2:5020/1", "Point,1,A", "Point,2,B", ";"});
  MemoryDisk disk;
  TextFile list{disk.io};
  OpenWith(disk, list, "list.pnt", edition);
  TextFile canonical{disk.io};
  CanonicalEdition held;
  CanonicalResult result;
  result.end = HoldEnd::kHeld;
  {
    // The check's first table of point numbers is 8 KiB.
    RefusedAllocations refused(4096);
    std::thread beside([&] {
      result = OpenCanonicalEdition(list, held, canonical, kMaxHeldSize);
    });
    beside.join();
  }
  EXPECT_EQ(result.end, HoldEnd::kCannotHold);
  EXPECT_EQ(canonical.state, FileState::kClosed);
  EXPECT_TRUE(held.blocks.empty());
}

// The point lines of a regular file are read again when they are given;
// a list cut short meanwhile is a failed read of the list, not a shorter
// list.
TEST(CanonicalOrderTest, AListCutShortAfterItWasReadFailsToRead) {
  const std::string edition = Crlf({";List", "Boss,2:5020/2", "Point,1,A", ";",
                                    "Boss,2:5020/1", "Point,2,B", ";"});
  MemoryDisk disk;
  TextFile list{disk.io}, canonical{disk.io};
  OpenWith(disk, list, "list.pnt", edition);
  CanonicalEdition held;
  ASSERT_EQ(OpenCanonicalEdition(list, held, canonical, kMaxHeldSize).end,
            HoldEnd::kHeld);
  disk.files.Put("list.pnt", edition.substr(0, 20));
  // The failure pends: no line of the list is given after it.
  const std::string read = ReadAll(canonical);
  EXPECT_EQ(read.find("Boss"), std::string::npos) << read;
  EXPECT_TRUE(list.read_failed);
  EXPECT_EQ(list.failure, EIO);
  EXPECT_EQ(disk.io.pending_error, EIO);
}

// A list of `nets` nets of `nodes` nodes with `points` points each, in
// numeric order of nets and nodes and with the points of each node in
// reverse when `kept` (as keepers keep such lists), or in canonical order.
std::string NetsOfNodes(int nets, int nodes, int points, bool kept) {
  std::vector<std::string> blocks;
  for (int net = 1; net <= nets; ++net) {
    for (int node = 1; node <= nodes; ++node) {
      std::string block = "Boss,2:" + std::to_string(net * 7) + "/" +
                          std::to_string(node) + "\r\n";
      for (int i = 1; i <= points; ++i) {
        const int point = kept ? points + 1 - i : i;
        block += "Point," + std::to_string(point) +
                 ",Station,Town,Sysop_Name,-Unpublished-,33600,XA\r\n";
      }
      blocks.push_back(block + ";\r\n");
    }
  }
  // Byte-wise, by Boss line: the text before the first CR.
  if (!kept) std::sort(blocks.begin(), blocks.end());
  std::string list = ";List\r\n";
  for (const std::string& block : blocks) list += block;
  return list;
}

// Read again block by block in canonical order, a list kept in numeric
// order is read in spans of several blocks, once and a tenth more at most,
// in big nets as in small ones that lie close together; a list already in
// canonical order is read once.
TEST(CanonicalOrderTest, ReadsEachListAgainOnceAndATenthAtMost) {
  struct Case {
    int nets, nodes, points;
  } cases[] = {{30, 40, 20}, {100, 30, 2}, {1000, 2, 3}};
  for (const Case& c : cases) {
    const std::string canonical = NetsOfNodes(c.nets, c.nodes, c.points, false);
    for (bool kept : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << c.nets << " nets of " << c.nodes << " nodes, "
                   << (kept ? "numeric order" : "canonical order"));
      const std::string edition = NetsOfNodes(c.nets, c.nodes, c.points, kept);
      ASSERT_GT(edition.size(), kWindowReadAhead);
      const Canonical out = MakeCanonical(edition);
      ASSERT_EQ(out.result.end, HoldEnd::kHeld);
      EXPECT_EQ(out.bytes, canonical);
      const auto size = static_cast<int64_t>(edition.size());
      EXPECT_LE(out.read_again, kept ? size + size / 10 : size);
    }
  }
}

// Point lines in canonical order go into the canonical text together
// where they end by CR LF one right after the other, and one by one where
// they end by a CR alone, an LF or another line between them.
TEST(CanonicalOrderTest, EveryLineEndBecomesCrLf) {
  const Canonical out = MakeCanonical(
      "Boss,2:5020/1\r\nPoint,1,A\rPoint,2,B\r\rPoint,3,C\r\nPoint,4,D\r\n"
      "Point,5,E\nPoint,6,F\r\n;\r\n");
  ASSERT_EQ(out.result.end, HoldEnd::kHeld);
  EXPECT_EQ(out.bytes,
            Crlf({"Boss,2:5020/1", "Point,1,A", "Point,2,B", "Point,3,C",
                  "Point,4,D", "Point,5,E", "Point,6,F", ";"}));
}

struct PairCase {
  const char* name;
  std::string old_list;
  std::string new_list;
  std::string report;  // written by hand from the canonical pair
  int32_t new_count, deleted_count, changed_count;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class CanonicalPairTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(CanonicalPairTest, ReportsWhatChanged) {
  const PairCase& c = GetParam();
  Compared out = CompareBytes(c.old_list, c.new_list, true);
  EXPECT_EQ(out.report, c.report);
  EXPECT_EQ(out.counts.new_count, c.new_count);
  EXPECT_EQ(out.counts.deleted_count, c.deleted_count);
  EXPECT_EQ(out.counts.changed_count, c.changed_count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CanonicalPairTest,
    ::testing::Values(
        // Kept in numeric order, node 10 removed: only its points are
        // reported, every other node pairs.
        PairCase{
            "NumericOrderWithANodeRemoved",
            Crlf({";List", "Boss,2:5020/9", "Point,1,Nine", ";",
                  "Boss,2:5020/10", "Point,1,Ten", "Point,2,Ten too", ";",
                  "Boss,2:5020/11", "Point,1,Eleven", ";"}),
            Crlf({";List", "Boss,2:5020/9", "Point,1,Nine", ";",
                  "Boss,2:5020/11", "Point,1,Eleven", ";"}),
            Crlf({"Boss,2:5020/10", "", "del: 1,Ten", "del: 2,Ten too", ""}), 0,
            2, 0},
        PairCase{
            "PointsInHubOrder",
            Crlf({"Boss,2:5020/1", "Point,3,C", "Point,1,A", "Point,2,B", ";"}),
            Crlf({"Boss,2:5020/1", "Point,2,B", "Point,4,D", "Point,1,A moved",
                  "Point,3,C", ";"}),
            Crlf({"Boss,2:5020/1", "", "was: 1,A", "new: 1,A moved", "new: 4,D",
                  ""}),
            1, 0, 1},
        // The first of two equal Boss lines pairs; the second is left over.
        PairCase{"DuplicateNodesKeepTheirOrder",
                 Crlf({"Boss,2:5020/2", "Point,1,A", ";", "Boss,2:5020/1",
                       "Point,1,X", ";", "Boss,2:5020/2", "Point,1,B", ";"}),
                 Crlf({"Boss,2:5020/1", "Point,1,X", ";", "Boss,2:5020/2",
                       "Point,1,A", ";"}),
                 Crlf({"", "Boss,2:5020/2", "", "del: 1,B"}), 0, 1, 0},
        PairCase{"DuplicatePointsKeepTheirOrder",
                 Crlf({"Boss,2:5020/1", "Point,2,Two", "Point,1,First",
                       "Point,1,Second", ";"}),
                 Crlf({"Boss,2:5020/1", "Point,1,Second", "Point,1,First",
                       "Point,2,Two", ";"}),
                 Crlf({"Boss,2:5020/1", "", "was: 1,First", "new: 1,Second",
                       "was: 1,Second", "new: 1,First", ""}),
                 0, 0, 2},
        // A plain comment no longer ends a node's points.
        PairCase{
            "BlockWithInnerComments",
            Crlf({"Boss,2:5020/1", "Point,1,A", ";A remark", "Point,2,B", ";",
                  "Boss,2:5020/2", "Point,1,C", ";"}),
            Crlf({"Boss,2:5020/2", "", "Point,1,C", ";", "Boss,2:5020/1",
                  "Point,2,B changed", "", ";Point 1 below", "Point,1,A", ";"}),
            Crlf({"Boss,2:5020/1", "", "was: 2,B", "new: 2,B changed", ""}), 0,
            0, 1},
        PairCase{"SameNodesInAnotherOrderReportNothing",
                 Crlf({"Boss,2:5020/9", "Point,2,B", "Point,1,A", ";",
                       "Boss,2:5020/10", "Point,1,C", ";"}),
                 Crlf({"Boss,2:5020/10", "Point,1,C", ";", "Boss,2:5020/9",
                       "Point,1,A", "Point,2,B", ";"}),
                 "", 0, 0, 0}),
    [](const ::testing::TestParamInfo<PairCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace quill
