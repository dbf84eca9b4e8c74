#include "report/totals.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_files.h"
#include "platform/record_append.h"
#include "report/stat_record.h"
#include "report/test_example_record.h"

namespace quill {
namespace {

// The counters of the example day: 120/121 nodes, 1500/1510 points, 3
// deleted, 13 new, 900/905 real points, 7 changed.
RunCounters ExampleCounters() {
  RunCounters c;
  c.nodes_old = 120;
  c.nodes_new = 121;
  c.points_old = 1500;
  c.points_new = 1510;
  c.deleted_count = 3;
  c.new_count = 13;
  c.real_points_old = 900;
  c.real_points_new = 905;
  c.changed_count = 7;
  return c;
}

const std::string kExampleRecord = std::string(kExampleRecordLine) + "\r\n";

// The tail texts in code page 866, spelled out byte by byte.
const std::string kNoChanges =
    " \x82\xA8\xA4\xA8\xAC\xEB\xE5 \xA8\xA7\xAC\xA5\xAD\xA5\xAD\xA8\xA9 "
    "\xAD\xA5\xE2.\r\n";
const std::string kTotals = "\x88\xE2\xAE\xA3\xAE:\r\n";
const std::string kNodes = " - \xE3\xA7\xAB\xAE\xA2 (old/new): ";
const std::string kPoints = " - \xAF\xAE\xA9\xAD\xE2\xAE\xA2 (old/new): ";
const std::string kRealPoints =
    " - p\xA5\xA0\xAB\xEC\xAD\xAE \xAF\xAE\xA9\xAD\xE2\xAE\xA2 (old/new): ";
const std::string kDeleted = " - \xE3\xA4\xA0\xAB\xA5\xAD\xAE: ";
const std::string kNew = " - \xAD\xAE\xA2\xEB\xE5: ";
const std::string kChanged = " - \xA8\xA7\xAC\xA5\xAD\xA5\xAD\xAE: ";
const std::string kClosing = "Have a nice day! =) Quillon/OS2 v0.1.7";

class TotalsTest : public ::testing::Test {
 protected:
  // One run's record, appended to the statistics file when `with_stat` is
  // set, and its totals, written into a new report.
  std::string Run(const RunCounters& counters, bool with_stat,
                  std::string_view date_text = "12/19/00") {
    CreateForWriting(report_, "report.txt");
    if (with_stat) {
      int handle = -1;
      EXPECT_EQ(OpenForRecords(files_, kStatPath, handle), 0);
      EXPECT_EQ(AppendStatRecord(files_, handle, date_text, counters), 0);
      files_.Close(handle);
    }
    WriteTotals(report_, counters);
    CloseTextFile(report_);
    EXPECT_EQ(io_.pending_error, 0);
    return files_.Get("report.txt");
  }
  void PutStat(std::string_view bytes) { files_.Put(kStatPath, bytes); }
  std::string Stat() { return files_.Get(kStatPath); }

  static constexpr char kStatPath[] = "stat.dat";
  MemoryFiles files_;
  IoContext io_{files_};  // the context of the test's files
  TextFile report_{io_};
};

TEST_F(TotalsTest, AppendsTheRecordAndWritesTheTotals) {
  PutStat("");
  std::string report = Run(ExampleCounters(), true);
  EXPECT_EQ(Stat(), kExampleRecord);
  EXPECT_EQ(report, "\r\n" + kTotals + kNodes + "120/121\r\n" + kPoints +
                        "1500/1510\r\n" + kRealPoints + "900/905\r\n" +
                        kDeleted + "3\r\n" + kNew + "13\r\n" + kChanged +
                        "7\r\n" + "\r\n" + kClosing);
}

TEST_F(TotalsTest, TheRecordReplacesAByte26AtTheEndOfTheFile) {
  PutStat("earlier\r\n\x1A");
  Run(ExampleCounters(), true);
  EXPECT_EQ(Stat(), "earlier\r\n" + kExampleRecord);
}

TEST_F(TotalsTest, TwoRunsAppendTwoRecordsInOrder) {
  PutStat("");
  RunCounters second;
  second.nodes_new = 1;
  Run(ExampleCounters(), true, "12/19/00");
  Run(second, true, "12/20/00");
  EXPECT_EQ(Stat(), kExampleRecord +
                        "12/20/00\x01"
                        "0\x02"
                        "1\x03"
                        "0\x04"
                        "0\x05"
                        "0\x06"
                        "0\x07"
                        "0\x08"
                        "0\x0B"
                        "0\r\n");
}

TEST_F(TotalsTest, NoStatisticsFileGivesTheSameReport) {
  PutStat("");
  std::string with_stat = Run(ExampleCounters(), true);
  EXPECT_EQ(Run(ExampleCounters(), false), with_stat);
  EXPECT_EQ(Stat(), kExampleRecord);
}

TEST_F(TotalsTest, CountsPastThirtyOneBitsAreWrittenInFull) {
  PutStat("");
  RunCounters c;
  c.points_old = 2147483658;  // 2^31 + 10
  c.points_new = int64_t{1} << 40;
  c.new_count = 4294967296;  // 2^32
  const std::string report = Run(c, true);
  EXPECT_EQ(Stat(),
            "12/19/00\x01"
            "0\x02"
            "0\x03"
            "2147483658\x04"
            "1099511627776\x05"
            "0\x06"
            "4294967296\x07"
            "0\x08"
            "0\x0B"
            "0\r\n");
  EXPECT_EQ(report, "\r\n" + kTotals + kNodes + "0/0\r\n" + kPoints +
                        "2147483658/1099511627776\r\n" + kRealPoints +
                        "0/0\r\n" + kDeleted + "0\r\n" + kNew +
                        "4294967296\r\n" + kChanged + "0\r\n" + "\r\n" +
                        kClosing);
}

TEST_F(TotalsTest, ARunWithoutChangesEndsWithTheNoChangesLine) {
  RunCounters c;
  c.nodes_old = 2;
  c.nodes_new = 3;
  c.points_old = 10;
  c.points_new = 11;
  c.real_points_old = 4;
  c.real_points_new = 5;
  EXPECT_EQ(Run(c, false), kNoChanges + "\r\n" + kTotals + kNodes + "2/3\r\n" +
                               kPoints + "10/11\r\n" + kRealPoints + "4/5\r\n" +
                               kDeleted + "0\r\n" + kNew + "0\r\n" + kChanged +
                               "0\r\n" + "\r\n" + kClosing);
}

TEST_F(TotalsTest, EmptyListsGiveZeroEverywhere) {
  PutStat("");
  EXPECT_EQ(Run(RunCounters(), true, "01/01/01"),
            kNoChanges + "\r\n" + kTotals + kNodes + "0/0\r\n" + kPoints +
                "0/0\r\n" + kRealPoints + "0/0\r\n" + kDeleted + "0\r\n" +
                kNew + "0\r\n" + kChanged + "0\r\n" + "\r\n" + kClosing);
  EXPECT_EQ(Stat(),
            "01/01/01\x01"
            "0\x02"
            "0\x03"
            "0\x04"
            "0\x05"
            "0\x06"
            "0\x07"
            "0\x08"
            "0\x0B"
            "0\r\n");
}

TEST_F(TotalsTest, OneChangeOfAnyKindLeavesOutTheNoChangesLine) {
  for (int kind = 0; kind < 3; ++kind) {
    RunCounters c;
    (kind == 0   ? c.deleted_count
     : kind == 1 ? c.new_count
                 : c.changed_count) = 1;
    std::string report = Run(c, false);
    SCOPED_TRACE(kind);
    EXPECT_EQ(report.substr(0, 2 + kTotals.size()), "\r\n" + kTotals);
    EXPECT_EQ(report.find(kNoChanges), std::string::npos);
    EXPECT_EQ(report.substr(report.size() - kClosing.size()), kClosing);
  }
}

}  // namespace
}  // namespace quill
