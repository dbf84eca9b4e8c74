/*
 * Compares whole CSV texts from FormatStatCsv with expected ones. The records are given in the
 * file's order of counts, so the move into column order shows in each row.
 */
#include "stats/csv.h"

#include <gtest/gtest.h>

#include <vector>

#include "stats/test_records.h"

namespace quill {
namespace {

TEST(StatCsvTest, ListsBeforeChangesAndDatesAsTheFileHasThem) {
  const std::vector<StatRecord> records = {
      // In the file: nodes, points, deleted, new, real points, changed.
      MakeRecord("12/19/00", {120, 121, 1500, 1510, 3, 13, 900, 905, 7}),
      MakeRecord("Tue, 19.12.00", {1, 2, 3, 4, 5, 6, 7, 8, 9}),
      MakeRecord("a\"b", {-1, 0, 0, 0, 0, 0, 0, 0, INT32_MAX}),
      MakeRecord(" 1 ", {0, 0, 0, 0, 0, 0, 0, 0, 0}),
  };
  // The second record numbers its counts by place: 7 and 8, the real points, land ahead of 5 and
  // 6. The last keeps the blanks around its date, unquoted.
  EXPECT_EQ(FormatStatCsv(records),
            "date,nodes_old,nodes_new,points_old,points_new,real_points_old,"
            "real_points_new,deleted,new,changed\n"
            "12/19/00,120,121,1500,1510,900,905,3,13,7\n"
            "\"Tue, 19.12.00\",1,2,3,4,7,8,5,6,9\n"
            "\"a\"\"b\",-1,0,0,0,0,0,0,0,2147483647\n"
            " 1 ,0,0,0,0,0,0,0,0,0\n");
}

TEST(StatCsvTest, NoRecordsGiveTheHeaderAlone) {
  EXPECT_EQ(FormatStatCsv({}),
            "date,nodes_old,nodes_new,points_old,points_new,real_points_old,"
            "real_points_new,deleted,new,changed\n");
}

}  // namespace
}  // namespace quill
