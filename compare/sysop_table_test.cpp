/*
 * Checks how the key is cut from a sysop line, and how a whole list is read, held and looked up by
 * that key. Each list test writes its lines to a file in memory, reads them through `Table` and
 * queries the result with `FindSysopLine`.
 */
#include "compare/sysop_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "testing/list_files.h"

namespace quill {
namespace {

TEST(SysopKeyTest, TextBeforeTheFirstSpace) {
  struct Case {
    std::string_view line;
    std::string_view key;
  };
  const Case cases[] = {
      {"2:5020/100 John Smith, Moscow", "2:5020/100"},
      {"2:5020/100  two spaces", "2:5020/100"},
      {"2:5020/100", ""},
      {" 2:5020/100 leading space", ""},
      {"", ""},
      {"x ", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SysopKey(c.line), c.key);
  }
}

// `disk` is declared before `io`, which refers into it. `list` is gone once the constructor
// returns, so lookups work from `table` alone.
struct Table {
  MemoryDisk disk;
  IoContext& io = disk.io;
  SysopTable table;
  bool held = false;
  explicit Table(const std::string& bytes, uint64_t limit = kMaxHeldSize) {
    TextFile list{io};
    OpenWith(disk, list, "sysops.txt", bytes);
    held = ReadSysopTable(list, limit, table);
  }
};

// The keys come in neither text nor number order: as text, 2:5020/10 sorts before 2:5020/100, and
// 2:5020/9 after 2:5020/200.
TEST(SysopTableTest, FindsEachNodeWhateverTheOrder) {
  Table t(Crlf({"; a comment line", "2:5020/200 Jane Doe", "2:5020/10 Ten",
                "2:5020/100 John Smith", "2:5020/9 Nine"}));
  ASSERT_TRUE(t.held);
  EXPECT_EQ(FindSysopLine(t.table, "2:5020/100"), "2:5020/100 John Smith");
  EXPECT_EQ(FindSysopLine(t.table, "2:5020/9"), "2:5020/9 Nine");
  EXPECT_EQ(FindSysopLine(t.table, "2:5020/200"), "2:5020/200 Jane Doe");
  EXPECT_EQ(FindSysopLine(t.table, "2:5020/10"), "2:5020/10 Ten");
  // Looked up again, a line serves again.
  EXPECT_EQ(FindSysopLine(t.table, "2:5020/9"), "2:5020/9 Nine");
}

TEST(SysopTableTest, TheFirstOfLinesWithTheSameKeyServes) {
  Table t(Crlf({"2:5020/1 Second in key order", "2:5020/100 First",
                "2:5020/100 Second", "2:5020/100 Third"}));
  ASSERT_TRUE(t.held);
  EXPECT_EQ(FindSysopLine(t.table, "2:5020/100"), "2:5020/100 First");
  EXPECT_EQ(FindSysopLine(t.table, "2:5020/1"), "2:5020/1 Second in key order");
}

TEST(SysopTableTest, KeysMatchOnlyWholeAndByteForByte) {
  Table t(Crlf({"2:5020/100", " 2:5020/200 leading space", "NODE Upper",
                "2:5020/30 Thirty"}));
  ASSERT_TRUE(t.held);
  // Near misses: a line with no space has no key, 2:5020/3 and 2:5020/300 are shorter and longer
  // than the key 2:5020/30, and the empty address must not match the keyless lines.
  const char* missing[] = {"2:5020/100", "2:5020/200", " 2:5020/200", "node",
                           "2:5020/3",   "2:5020/300", "2:5020/30 ",  ""};
  for (const char* address : missing) {
    EXPECT_EQ(FindSysopLine(t.table, address), "") << address;
  }
  EXPECT_EQ(FindSysopLine(t.table, "NODE"), "NODE Upper");
}

TEST(SysopTableTest, AnEmptyListFindsNothing) {
  Table t("");
  ASSERT_TRUE(t.held);
  EXPECT_EQ(FindSysopLine(t.table, "2:5020/1"), "");
}

TEST(SysopTableTest, AListOverTheLimitIsNotHeld) {
  // The first line's text alone is 12 bytes, over the limit of 10.
  Table t(Crlf({"2:5020/1 One", "2:5020/2 Two"}), 10);
  EXPECT_FALSE(t.held);
  EXPECT_EQ(FindSysopLine(t.table, "2:5020/1"), "");
  // Refusal for size shows only in the result, not as an I/O error.
  EXPECT_EQ(t.io.pending_error, 0);
}

}  // namespace
}  // namespace quill
