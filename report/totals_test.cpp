/*
 * Compares the complete text WriteTotals produces with strings put together from the pieces below.
 * Each test fills a RunCounters, and the fixture's Run writes it to a fresh report and hands back
 * the bytes. Between them the tests fix the layout, the full width of the counts and the condition
 * for the no-changes line.
 */
#include "report/totals.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/example_record.h"
#include "testing/memory_files.h"

namespace quill {
namespace {

// The tail texts in code page 866, spelled out byte by byte.
const std::string kNoChanges =
    " \x82\xA8\xA4\xA8\xAC\xEB\xE5 \xA8\xA7\xAC\xA5\xAD\xA5\xAD\xA8\xA9 "
    "\xAD\xA5\xE2.\r\n";
const std::string kTotals = "\x88\xE2\xAE\xA3\xAE:\r\n";
const std::string kNodes = " - \xE3\xA7\xAB\xAE\xA2 (old/new): ";
const std::string kPoints = " - \xAF\xAE\xA9\xAD\xE2\xAE\xA2 (old/new): ";
// The word starts with an ASCII 'p' and goes on in code page 866 bytes; as the comparison is by
// byte, a look-alike Cyrillic letter would not match.
const std::string kRealPoints =
    " - p\xA5\xA0\xAB\xEC\xAD\xAE \xAF\xAE\xA9\xAD\xE2\xAE\xA2 (old/new): ";
const std::string kDeleted = " - \xE3\xA4\xA0\xAB\xA5\xAD\xAE: ";
const std::string kNew = " - \xAD\xAE\xA2\xEB\xE5: ";
const std::string kChanged = " - \xA8\xA7\xAC\xA5\xAD\xA5\xAD\xAE: ";
const std::string kClosing = "Have a nice day! =) Quillon/OS2 v0.1.7";

class TotalsTest : public ::testing::Test {
 protected:
  // The totals of one run, written into a new report.
  std::string Run(const RunCounters& counters) {
    CreateForWriting(report_, "report.txt");
    WriteTotals(report_, counters);
    CloseTextFile(report_);
    // An EXPECT, so the text is still returned and compared after an error.
    EXPECT_EQ(io_.pending_error, 0);
    return files_.Get("report.txt");
  }

  // Each of these members is built from the one before it, and members are constructed in the
  // order declared, so the order must stay.
  MemoryFiles files_;
  IoContext io_{files_};  // the context of the test's files
  TextFile report_{io_};
};

TEST_F(TotalsTest, WritesTheTotals) {
  std::string report = Run(ExampleCounters());
  // With changes, the report opens with the bare line end that otherwise follows the no-changes
  // line.
  EXPECT_EQ(report, "\r\n" + kTotals + kNodes + "120/121\r\n" + kPoints +
                        "1500/1510\r\n" + kRealPoints + "900/905\r\n" +
                        kDeleted + "3\r\n" + kNew + "13\r\n" + kChanged +
                        "7\r\n" + "\r\n" + kClosing);
}

TEST_F(TotalsTest, CountsPastThirtyOneBitsAreWrittenInFull) {
  RunCounters c;
  c.points_old = 2147483658;  // 2^31 + 10
  c.points_new = int64_t{1} << 40;
  // This is the only change counter set here. Cut to 32 bits it would be 0, and the no-changes
  // line would wrongly appear as well.
  c.new_count = 4294967296;  // 2^32
  EXPECT_EQ(Run(c), "\r\n" + kTotals + kNodes + "0/0\r\n" + kPoints +
                        "2147483658/1099511627776\r\n" + kRealPoints +
                        "0/0\r\n" + kDeleted + "0\r\n" + kNew +
                        "4294967296\r\n" + kChanged + "0\r\n" + "\r\n" +
                        kClosing);
}

TEST_F(TotalsTest, ARunWithoutChangesEndsWithTheNoChangesLine) {
  // Old and new differ in nodes, points and real points, yet the line is expected: only the
  // deleted, new and changed counts decide.
  RunCounters c;
  c.nodes_old = 2;
  c.nodes_new = 3;
  c.points_old = 10;
  c.points_new = 11;
  c.real_points_old = 4;
  c.real_points_new = 5;
  EXPECT_EQ(Run(c), kNoChanges + "\r\n" + kTotals + kNodes + "2/3\r\n" +
                        kPoints + "10/11\r\n" + kRealPoints + "4/5\r\n" +
                        kDeleted + "0\r\n" + kNew + "0\r\n" + kChanged +
                        "0\r\n" + "\r\n" + kClosing);
}

TEST_F(TotalsTest, EmptyListsGiveZeroEverywhere) {
  EXPECT_EQ(Run(RunCounters()),
            kNoChanges + "\r\n" + kTotals + kNodes + "0/0\r\n" + kPoints +
                "0/0\r\n" + kRealPoints + "0/0\r\n" + kDeleted + "0\r\n" +
                kNew + "0\r\n" + kChanged + "0\r\n" + "\r\n" + kClosing);
}

TEST_F(TotalsTest, OneChangeOfAnyKindLeavesOutTheNoChangesLine) {
  for (int kind = 0; kind < 3; ++kind) {
    // Fresh counters in each round, so exactly one of the three is nonzero; the conditional below
    // yields the chosen field itself, which is then set to 1.
    RunCounters c;
    (kind == 0   ? c.deleted_count
     : kind == 1 ? c.new_count
                 : c.changed_count) = 1;
    std::string report = Run(c);
    SCOPED_TRACE(kind);
    // The 2 covers the CR LF in front of the totals heading.
    EXPECT_EQ(report.substr(0, 2 + kTotals.size()), "\r\n" + kTotals);
    EXPECT_EQ(report.find(kNoChanges), std::string::npos);
    EXPECT_EQ(report.substr(report.size() - kClosing.size()), kClosing);
  }
}

}  // namespace
}  // namespace quill
