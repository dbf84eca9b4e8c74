// A node is known by its address, its Boss line up to the second comma:
// Boss lines with and without the node's own fields, in both editions,
// pair by address, and a change of the fields is one changed entry; with a
// sysop list read in order or held as a table, and in canonical order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/sysop_table.h"
#include "platform/held_lines.h"
#include "pointlist/boss_line.h"
#include "testing/list_files.h"

namespace quill {
namespace {

TEST(NodeAddressTest, TheKeyEndsAtTheSecondComma) {
  struct Case {
    std::string_view boss;
    std::string_view key;
    std::string_view address;
  };
  const Case cases[] = {
      {"Boss,2:5020/1", "Boss,2:5020/1", "2:5020/1"},
      {"Boss,2:5020/1,Moscow_BBS,Moscow,Ivan_Petrov", "Boss,2:5020/1",
       "2:5020/1"},
      {"Boss,2:5020/1,", "Boss,2:5020/1", "2:5020/1"},
      {"Boss,", "Boss,", ""},
      {"Boss,,x", "Boss,", ""},
      {"Boss", "Boss", ""},
      {"Boss 2:5020/1,Moscow", "Boss 2:5020/1,Moscow", "2:5020/1,Moscow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boss);
    EXPECT_EQ(NodeKey(c.boss), c.key);
    EXPECT_EQ(NodeAddress(c.boss), c.address);
  }
  EXPECT_EQ(CompareNodes("Boss,2:5020/1,Zeta", "Boss,2:5020/1,Alpha"), 0);
  EXPECT_LT(CompareNodes("Boss,2:5020/1,Zeta", "Boss,2:5020/10"), 0);
  EXPECT_GT(CompareNodes("Boss,2:5020/9", "Boss,2:5020/10,Alpha"), 0);
}

using Lines = std::vector<std::string>;

std::string Bytes(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The two editions of node 2:5020/1 between two unchanged nodes, its Boss
// line as `old_boss` and `new_boss`, its point 2 changed when `point_changed`.
struct Pair {
  std::string old_bytes;
  std::string new_bytes;
};

Pair NodePair(const std::string& old_boss, const std::string& new_boss,
              bool point_changed) {
  auto list = [](const std::string& boss, const std::string& two) {
    return Bytes({";List", "Boss,2:50/1", ",1,A", boss, ",1,B", two,
                  "Boss,2:5020/10,Far_BBS", ",1,C"});
  };
  return {list(old_boss, ",2,D"),
          list(new_boss, point_changed ? ",2,E" : ",2,D")};
}

const char kPlain[] = "Boss,2:5020/1";
const char kFields[] = "Boss,2:5020/1,Moscow_BBS,Moscow,Ivan_Petrov";
const char kOtherFields[] = "Boss,2:5020/1,Moscow_City,Moscow,Ivan_Petrov";

const char kSysops[] =
    "2:50/1 Anna\r\n2:5020/1 Ivan Petrov, Moscow\r\n2:5020/10 Far\r\n";

// What the comparison of `pair` gives: as it is, with the sysop list read
// in order, and in canonical order with the sysop list held as a table.
struct Reports {
  Compared plain;
  Compared with_sysops;
  Compared canonical;
};

Compared CompareWithSysops(const Pair& p, bool canonical) {
  ListPair pair(p.old_bytes, p.new_bytes);
  TextFile sysop_list{pair.disk.io};
  OpenWith(pair.disk, sysop_list, "sysops.lst", kSysops);
  SysopLookup sysop;
  sysop.list = &sysop_list;
  SysopTable table;
  if (canonical) {
    EXPECT_TRUE(ReadSysopTable(sysop_list, kMaxHeldSize, table));
    sysop.table = &table;
  }
  const CompareResult result = ComparePair(pair, sysop, canonical);
  EXPECT_EQ(result.end, CompareEnd::kComplete);
  EXPECT_EQ(pair.disk.files.standard_error, "");
  CloseTextFile(sysop_list);
  return {ReportOf(pair), result.counts};
}

TEST(NodeAddressTest, BossLinesOfOneAddressPairWhateverTheirFields) {
  struct Case {
    const char* old_boss;
    const char* new_boss;
    bool point_changed;
    Lines entries;  // of node 2:5020/1, after its header and blank line
  };
  const std::string was_fields = std::string("was: ") + kFields;
  const std::string new_fields = std::string("new: ") + kFields;
  const Case cases[] = {
      {kPlain, kPlain, false, {}},
      {kFields, kFields, false, {}},
      {kFields, kFields, true, {"was: 2,D", "new: 2,E"}},
      {kPlain, kFields, false, {"was: Boss,2:5020/1", new_fields}},
      {kFields,
       kPlain,
       true,
       {was_fields, "new: Boss,2:5020/1", "was: 2,D", "new: 2,E"}},
      {kFields,
       kOtherFields,
       false,
       {was_fields, std::string("new: ") + kOtherFields}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.old_boss) + " against " + c.new_boss +
                 (c.point_changed ? ", point 2 changed" : ""));
    const Pair pair = NodePair(c.old_boss, c.new_boss, c.point_changed);
    const int64_t changes = static_cast<int64_t>(c.entries.size()) / 2;
    auto block = [&](const std::string& header) {
      if (c.entries.empty()) return std::string();
      Lines lines = {header, ""};
      lines.insert(lines.end(), c.entries.begin(), c.entries.end());
      lines.push_back("");
      return Bytes(lines);
    };
    const Compared plain = CompareBytes(pair.old_bytes, pair.new_bytes);
    EXPECT_EQ(plain.report, block(c.old_boss));
    EXPECT_EQ(plain.counts.changed_count, changes);
    EXPECT_EQ(plain.counts.new_count + plain.counts.deleted_count, 0);
    const Compared canonical =
        CompareBytes(pair.old_bytes, pair.new_bytes, true);
    EXPECT_EQ(canonical.report, plain.report);
    EXPECT_EQ(canonical.counts.changed_count, changes);
    for (bool in_order : {false, true}) {
      SCOPED_TRACE(in_order ? "canonical, sysop table" : "sysop list");
      const Compared sysops = CompareWithSysops(pair, in_order);
      EXPECT_EQ(sysops.report, block("Boss,2:5020/1 Ivan Petrov, Moscow"));
      EXPECT_EQ(sysops.counts.changed_count, changes);
    }
  }
}

// A node whose Boss line carries fields is looked up, checked and ordered
// by its address: two blocks of one address are a node listed twice, and a
// node after a greater address is out of order, whatever the fields.
TEST(NodeAddressTest, TheChecksOrderNodesByAddress) {
  const std::string list =
      Bytes({"Boss,2:5020/1,Zeta_BBS", ",1,A", "Boss,2:5020/1,Alpha_BBS",
             ",2,B", "Boss,2:5020/10", ",1,C", "Boss,2:5020/1,Beta", ",3,D"});
  ListPair pair(list, list);
  SysopLookup no_sysops;
  CompareResult result =
      CompareLists(pair.old_list, pair.new_list, pair.report, no_sysops);
  EXPECT_EQ(result.old_problems[Problem::kNodeTwice], 1);
  EXPECT_EQ(result.old_problems[Problem::kNodeOutOfOrder], 1);
  EXPECT_EQ(ReportOf(pair), "");
  const std::string& notes = pair.disk.files.standard_error;
  EXPECT_NE(notes.find("quill: old.pnt:3: node listed twice: 2:5020/1, as on "
                       "line 1"),
            std::string::npos)
      << notes;
  EXPECT_NE(notes.find("quill: old.pnt:7: node out of order: 2:5020/1 after "
                       "2:5020/10 on line 5"),
            std::string::npos)
      << notes;
}

// In canonical order the blocks follow their addresses, blocks of one
// address in file order, whatever their fields say.
TEST(NodeAddressTest, CanonicalOrderFollowsTheAddress) {
  const std::string old_bytes =
      Bytes({"Boss,2:5020/10", ",1,C", "Boss,2:5020/1,Zeta_BBS", ",1,A"});
  const std::string new_bytes =
      Bytes({"Boss,2:5020/1,Alpha_BBS", ",1,A", "Boss,2:5020/10", ",1,C"});
  const Compared got = CompareBytes(old_bytes, new_bytes, true);
  EXPECT_EQ(got.report,
            Bytes({"Boss,2:5020/1,Zeta_BBS", "", "was: Boss,2:5020/1,Zeta_BBS",
                   "new: Boss,2:5020/1,Alpha_BBS", ""}));
  EXPECT_EQ(got.counts.changed_count, 1);
}

}  // namespace
}  // namespace quill
