/*
 * Compares whole tables as literal text, so padding, column order and line ends are all pinned
 * down. MakeRecord takes counts in the order of the file, which differs from the table's: real
 * points come after deleted and new there, but before them in the output.
 */
#include "stats/table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/test_records.h"

namespace quill {
namespace {

// The last column shows a fall (1505 after 1510 is -5), no change without a sign, and the dash of
// the first record.
TEST(StatTableTest, AlignsAThreeRunHistory) {
  const std::vector<StatRecord> records = {
      MakeRecord("12/19/00", {120, 121, 1500, 1510, 3, 13, 900, 905, 7}),
      MakeRecord("12/26/00", {121, 121, 1510, 1505, 5, 0, 905, 904, 0}),
      MakeRecord("01/02/01", {121, 122, 1505, 1505, 0, 0, 904, 904, 12}),
  };
  EXPECT_EQ(FormatStatTable(records),
            "date        nodes     points  real points  deleted  new  changed"
            "  points +/-\n"
            "12/19/00  120/121  1500/1510      900/905        3   13        7"
            "           -\n"
            "12/26/00  121/121  1510/1505      905/904        5    0        0"
            "          -5\n"
            "01/02/01  121/122  1505/1505      904/904        0    0       12"
            "           0\n");
}

// The last change is 2147483647 less -2147483648, which is 4294967295 and too wide for 32 bits. It
// is measured from the earlier record's new count, not from this record's own old count of 5.
TEST(StatTableTest, ColumnsWidenForLongCells) {
  const std::vector<StatRecord> records = {
      MakeRecord("1.1.01", {1, 2, INT32_MIN, INT32_MIN, 0, 0, 3, 4, 0}),
      MakeRecord("Tuesday, 2.1.2001", {1, 2, 5, INT32_MAX, 0, 0, 3, 4, 0}),
  };
  EXPECT_EQ(FormatStatTable(records),
            "date               nodes                   points  real points"
            "  deleted  new  changed   points +/-\n"
            "1.1.01               1/2  -2147483648/-2147483648          3/4"
            "        0    0        0            -\n"
            "Tuesday, 2.1.2001    1/2             5/2147483647          3/4"
            "        0    0        0  +4294967295\n");
}

// Swinging between the two 64-bit extremes gives the largest possible change in each direction;
// the leading space and the line end in the search make sure the whole cell matches.
TEST(StatTableTest, SixtyFourBitCountsAndTheirChangeStandInFull) {
  const std::vector<StatRecord> records = {
      MakeRecord("1", {0, 0, 0, INT64_MIN, 0, 0, 0, 0, 0}),
      MakeRecord("2", {0, 0, 0, INT64_MAX, 0, 0, 0, 0, 0}),
      MakeRecord("3", {0, 0, 0, INT64_MIN, 0, 0, 0, 0, 0}),
  };
  const std::string table = FormatStatTable(records);
  EXPECT_NE(table.find("0/-9223372036854775808"), std::string::npos);
  EXPECT_NE(table.find("0/9223372036854775807"), std::string::npos);
  EXPECT_NE(table.find(" +18446744073709551615\n"), std::string::npos);
  EXPECT_NE(table.find(" -18446744073709551615\n"), std::string::npos);
}

// Without records the headings alone set the widths, so no column gets padding.
TEST(StatTableTest, NoRecordsGiveTheHeaderAlone) {
  EXPECT_EQ(FormatStatTable({}),
            "date  nodes  points  real points  deleted  new  changed  "
            "points +/-\n");
}

}  // namespace
}  // namespace quill
