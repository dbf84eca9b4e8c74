/*
 * Runs WriteNodeHeader and NoteNoSysopLine against lists held in a MemoryDisk and compares the
 * report and standard error byte for byte. The table of cases covers lookups that read the sysop
 * list forward, where one SysopLookup carries the reading position from header to header, so the
 * order of the Boss lines decides what is found. Two further tests check the note written after a
 * failed lookup, and lookups through a SysopTable, where order has no effect. A note is asked for
 * only after the lookup that failed, since it reports what that lookup left in the SysopLookup.
 */
#include "compare/node_header.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "testing/list_files.h"

namespace quill {
namespace {

struct HeaderCase {
  const char* name;
  // An empty string differs from none: the list is then configured but has no lines, so the first
  // Boss line with an address fails instead of being copied as read.
  std::optional<std::string> sysop_list;  // none: no sysop list configured
  std::vector<std::string> boss_lines;    // headers asked for, in order
  int written;                            // calls that succeed before a stop
  std::string report;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HeaderCase; a failing case is then shown by its name.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class WriteNodeHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WriteNodeHeaderTest, WritesHeadersUntilTheSysopListRunsOut) {
  const HeaderCase& c = GetParam();
  MemoryDisk disk;
  IoContext& io = disk.io;
  TextFile list{io};
  // One lookup serves every Boss line of the case. A fresh one for each header would lose the
  // count of lines read.
  SysopLookup sysop;
  if (c.sysop_list) {
    OpenWith(disk, list, "sysops.txt", *c.sysop_list);
    sysop.list = &list;
  }
  TextFile report{io};
  CreateForWriting(report, "report.txt");
  int written = 0;
  for (const std::string& boss_line : c.boss_lines) {
    // A forward lookup that fails has read the list to its end, so no later node could be found
    // either.
    if (!WriteNodeHeader(report, sysop, boss_line)) break;
    ++written;
  }
  EXPECT_EQ(written, c.written);
  EXPECT_EQ(CloseAndRead(disk, report, "report.txt"), c.report);
  // Running out of sysop lines is an ordinary outcome and must leave no input or output error
  // pending.
  EXPECT_EQ(io.pending_error, 0);
}

// The key and its space take 11 bytes, so with 244 more the line is exactly 255, the most a Str255
// holds. It is read whole, and only the 5 bytes of "Boss," in front push the last 5 out of the
// header, which leaves the first 250.
const std::string kLongSysopLine = "2:5020/100 " + std::string(244, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteNodeHeaderTest,
    ::testing::Values(
        HeaderCase{"NoSysopListBossLineAsRead",
                   std::nullopt,
                   {"Boss,2:5020/100", "Boss,2:5020/200  ", "Boss,"},
                   3,
                   Crlf({"Boss,2:5020/100", "Boss,2:5020/200  ", "Boss,"})},
        HeaderCase{"TwoNodesInOrderWithOthersBetween",
                   Crlf({"2:5020/50 Skipped", "2:5020/100 John Smith, Moscow",
                         "2:5020/150 Skipped too", "2:5020/200 Jane Doe"}),
                   {"Boss,2:5020/100", "Boss,2:5020/200"},
                   2,
                   Crlf({"Boss,2:5020/100 John Smith, Moscow",
                         "Boss,2:5020/200 Jane Doe"})},
        HeaderCase{"ReverseOrderStopsAtTheSecondNode",
                   Crlf({"2:5020/200 Jane Doe", "2:5020/100 John Smith"}),
                   {"Boss,2:5020/100", "Boss,2:5020/200"},
                   1,
                   Crlf({"Boss,2:5020/100 John Smith"})},
        HeaderCase{"LineWithoutSpaceNeverMatches",
                   Crlf({"2:5020/100"}),
                   {"Boss,2:5020/100"},
                   0,
                   ""},
        HeaderCase{
            "KeyIsCaseSensitive", Crlf({"NODE Upper"}), {"Boss,node"}, 0, ""},
        HeaderCase{"BossLineWithTrailingSpaceNeverMatches",
                   Crlf({"2:5020/100 John Smith"}),
                   {"Boss,2:5020/100 "},
                   0,
                   ""},
        HeaderCase{"EmptyAddressReadsNoSysopLine",
                   Crlf({"2:5020/100 John Smith"}),
                   {"Boss,", "B", "Boss,2:5020/100"},
                   3,
                   Crlf({"Boss,", "B", "Boss,2:5020/100 John Smith"})},
        HeaderCase{"EmptyAddressWithEmptySysopList",
                   "",
                   {"Boss,", "Boss,2:5020/100"},
                   1,
                   Crlf({"Boss,"})},
        HeaderCase{"EachLineServesOneHeader",
                   Crlf({"2:5020/100 First", "2:5020/100 Second"}),
                   {"Boss,2:5020/100", "Boss,2:5020/100", "Boss,2:5020/100"},
                   2,
                   Crlf({"Boss,2:5020/100 First", "Boss,2:5020/100 Second"})},
        HeaderCase{"LastLineWithoutLineEnd",
                   "2:5020/100 John",
                   {"Boss,2:5020/100"},
                   1,
                   Crlf({"Boss,2:5020/100 John"})},
        HeaderCase{"HeaderCutTo255Bytes",
                   Crlf({kLongSysopLine}),
                   {"Boss,2:5020/100"},
                   1,
                   Crlf({"Boss," + kLongSysopLine.substr(0, 250)})}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) {
      // The name becomes part of the test's name, so it must be unique among the cases and hold
      // only letters, digits and underscores.
      return std::string(info.param.name);
    });

TEST(WriteNodeHeaderStopTest, SaysWhichNodesLineWasLookedFor) {
  struct Case {
    std::string sysop_list;
    std::vector<std::string> boss_lines;
    std::string note;  // after "quill: <path>: "
  } cases[] = {
      {Crlf({"2:5020/200 Jane Doe", "2:5020/100 John Smith"}),
       {"Boss,2:5020/100", "Boss,2:5020/200"},
       "no line for node 2:5020/200 after line 2; the sysop list must hold "
       "the nodes in the order of the pointlists\n"},
      {"",
       {"Boss,2:5020/100"},
       "no line for node 2:5020/100; the sysop list must hold the nodes in "
       "the order of the pointlists\n"},
      {Crlf({"2:5020/100 John Smith", "2:5020/300 Other"}),
       {"Boss,2:5020/100 "},
       "no line for node 2:5020/100 ; the sysop list must hold the nodes in "
       "the order of the pointlists\n"},
  };
  for (const Case& c : cases) {
    MemoryDisk disk;
    IoContext& io = disk.io;
    TextFile list{io};
    OpenWith(disk, list, "sysops.txt", c.sysop_list);
    SysopLookup sysop;
    sysop.list = &list;
    TextFile report{io};
    CreateForWriting(report, "report.txt");
    for (const std::string& boss_line : c.boss_lines) {
      if (!WriteNodeHeader(report, sysop, boss_line)) break;
    }
    // The failed lookup only records the node; nothing is said until the note is asked for.
    EXPECT_EQ(disk.files.standard_error, "");
    NoteNoSysopLine(sysop, {});
    EXPECT_EQ(disk.files.standard_error,
              "quill: " + std::string("sysops.txt") + ": " + c.note);
  }
}

// With the sysop list held as a table, the headers may come in any order,
// and a node without a line stops as when the list runs out.
TEST(WriteNodeHeaderTest, FromTheTableInAnyOrder) {
  MemoryDisk disk;
  IoContext& io = disk.io;
  TextFile list{io};
  OpenWith(disk, list, "sysops.txt",
           Crlf({"2:5020/200 Jane Doe", "2:5020/100 John Smith",
                 "2:5020/100 Second line"}));
  SysopTable table;
  // An assertion that ends the test, as every lookup below depends on the table having been
  // filled.
  ASSERT_TRUE(ReadSysopTable(list, kMaxHeldSize, table));
  SysopLookup sysop;
  // The list stays set beside the table: with a null list the Boss lines would be copied as read,
  // and the note takes its file name from it.
  sysop.list = &list;
  sysop.table = &table;
  TextFile report{io};
  CreateForWriting(report, "report.txt");
  EXPECT_TRUE(WriteNodeHeader(report, sysop, "Boss,2:5020/100"));
  EXPECT_TRUE(WriteNodeHeader(report, sysop, "Boss,2:5020/200"));
  // The table gives the first line with the key each time, so this repeats "John Smith"; reading
  // forward, a second request would have moved on to "Second line".
  EXPECT_TRUE(WriteNodeHeader(report, sysop, "Boss,2:5020/100"));
  EXPECT_TRUE(WriteNodeHeader(report, sysop, "Boss,"));
  EXPECT_FALSE(WriteNodeHeader(report, sysop, "Boss,2:5020/300"));
  // Each note must come before the next failed lookup, which overwrites the address kept for it.
  NoteNoSysopLine(sysop, "old.pnt");
  // The trailing space belongs to the address, so it matches no key even though node 200 is in the
  // table.
  EXPECT_FALSE(WriteNodeHeader(report, sysop, "Boss,2:5020/200 "));
  NoteNoSysopLine(sysop, {});
  // The order of the list does not matter, so the notes do not mention it,
  // nor a list's nodes out of order.
  const std::string note = "quill: " + std::string("sysops.txt") + ": ";
  EXPECT_EQ(disk.files.standard_error, note + "no line for node 2:5020/300\n" +
                                           note +
                                           "no line for node 2:5020/200 \n");
  // The two failed lookups left nothing in the report, not even a line end.
  EXPECT_EQ(CloseAndRead(disk, report, "report.txt"),
            Crlf({"Boss,2:5020/100 John Smith", "Boss,2:5020/200 Jane Doe",
                  "Boss,2:5020/100 John Smith", "Boss,"}));
  EXPECT_EQ(io.pending_error, 0);
}

}  // namespace
}  // namespace quill
