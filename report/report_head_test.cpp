/*
 * Checks the report's head byte for byte, along with the error codes it gives back, on files in
 * memory whose write times the tests set. The fixture opens the report, Write produces the head
 * and closes it, and Report and StampErrors then show the outcome. A list that was never put into
 * the memory files plays the missing one.
 */
#include "report/report_head.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <utility>

#include "testing/memory_files.h"
#include "testing/utc_zone.h"

namespace quill {
namespace {

// The report is opened once in SetUp and closed by Write, so a test calls Write a single time, and
// Report and StampErrors after it.
class ReportHeadTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateForWriting(report_, "report.txt"); }

  // Creates `name`, last written on 3 September 2000 at 14:05:08 UTC.
  std::string MakeList(const std::string& name) {
    files_.Put(name, "Boss,2:5020/100\r\n");
    std::tm when = {};
    // tm counts years from 1900 and months from 0, so 8 is September.
    when.tm_year = 2000 - 1900;
    when.tm_mon = 8;
    when.tm_mday = 3;
    when.tm_hour = 14;
    when.tm_min = 5;
    when.tm_sec = 8;
    files_.SetModified(name, timegm(&when));
    return name;
  }

  HeadEnd Write(const HeadInput& input,
                const NationalFormats& formats = NationalFormats()) {
    // The whole result is kept for StampErrors. The two checks below hold the head to showing
    // nothing on the console itself, as that is left to its caller.
    head_ = WriteReportHead(input, formats, report_);
    CloseTextFile(report_);
    EXPECT_EQ(files_.standard_output, "");
    EXPECT_EQ(files_.standard_error, "");
    return head_.end;
  }
  std::string Report() { return files_.Get("report.txt"); }
  // The stamps' error codes, old list first.
  std::pair<int32_t, int32_t> StampErrors() {
    return {head_.stamp_error[0], head_.stamp_error[1]};
  }

  UtcZone utc_;  // the stamps in local time are UTC
  MemoryFiles files_;
  IoContext io_{files_};  // the context of the test's files
  TextFile report_{io_};
  HeadResult head_;
};

// The space after each \xFA, or the line end, also ends the hex escape; a hex digit there would be
// read as part of it.
const std::string kTitleLines =
    "\r\n"
    "                          \xFA Changes in pointlist \xFA\r\n"
    "\r\n";

// With default formats 14:05:08 shows as 2:05:08 pm, with the month first and no leading zero on
// the hour.
TEST_F(ReportHeadTest, TitleAndBothPointlistsWithTheirStamps) {
  std::string old_path = MakeList("OLD.PNT");
  std::string new_path = MakeList("NEW.PNT");
  EXPECT_EQ(Write({old_path, new_path, "OLD.PNT", "NEW.PNT"}),
            HeadEnd::kWritten);
  EXPECT_EQ(Report(), kTitleLines +
                          "Old pointlist: OLD.PNT (09/03/00 2:05:08 pm)\r\n"
                          "New pointlist: NEW.PNT (09/03/00 2:05:08 pm)\r\n"
                          "\r\n");
  EXPECT_EQ(StampErrors(), std::make_pair(0, 0));
  // The title line is 50 bytes.
  EXPECT_EQ(kTitleLines.size(), 2 + 50 + 2 + 2u);
}

// Here the day comes first and 14:05:08 stays as it is. The names "A" and "B" differ from the
// paths, which shows that the lines take the names and the stamps the paths.
TEST_F(ReportHeadTest, TheStampsFollowTheNationalFormats) {
  std::string old_path = MakeList("OLD.PNT");
  std::string new_path = MakeList("NEW.PNT");
  NationalFormats formats;
  formats.date_order = 1;
  formats.date_separator = '.';
  formats.clock_24h = true;
  formats.hour_leading_zero = true;
  EXPECT_EQ(Write({old_path, new_path, "A", "B"}, formats), HeadEnd::kWritten);
  EXPECT_EQ(Report(), kTitleLines +
                          "Old pointlist: A (03.09.00 14:05:08)\r\n"
                          "New pointlist: B (03.09.00 14:05:08)\r\n"
                          "\r\n");
}

// The new list's line was written, so the closing blank line is there although the old list
// failed.
TEST_F(ReportHeadTest, AMissingOldListLosesItsLineAndGivesItsError) {
  std::string new_path = MakeList("NEW.PNT");
  EXPECT_EQ(Write({"MISSING.PNT", new_path, "MISSING.PNT", "NEW.PNT"}),
            HeadEnd::kWritten);
  EXPECT_EQ(Report(), kTitleLines +
                          "New pointlist: NEW.PNT (09/03/00 2:05:08 pm)\r\n"
                          "\r\n");
  EXPECT_EQ(StampErrors(), std::make_pair(ENOENT, 0));
}

// The closing blank line depends on the last list alone, so the old list's written line does not
// bring it.
TEST_F(ReportHeadTest, AMissingNewListLosesItsLineAndTheClosingBlankLine) {
  std::string old_path = MakeList("OLD.PNT");
  EXPECT_EQ(Write({old_path, "MISSING.PNT", "OLD.PNT", "MISSING.PNT"}),
            HeadEnd::kWritten);
  EXPECT_EQ(Report(),
            kTitleLines + "Old pointlist: OLD.PNT (09/03/00 2:05:08 pm)\r\n");
  EXPECT_EQ(StampErrors(), std::make_pair(0, ENOENT));
}

// Missing lists still count as a written head; the caller learns of them from the error codes.
TEST_F(ReportHeadTest, BothListsMissingGiveTwoErrors) {
  EXPECT_EQ(Write({"A", "B", "A", "B"}), HeadEnd::kWritten);
  EXPECT_EQ(Report(), kTitleLines);
  EXPECT_EQ(StampErrors(), std::make_pair(ENOENT, ENOENT));
}

TEST_F(ReportHeadTest, AStampThatIsNoValidDateEndsTheHeadAtOnce) {
  std::string old_path = MakeList("OLD.PNT");
  // This is the first second after the year 9999.
  files_.SetModified(old_path, 253402300800);  // 10000-01-01 UTC
  // The missing new list would give ENOENT if its stamp were tried, so the 0 expected below shows
  // that the head stopped at the old one.
  HeadEnd end = Write({old_path, "MISSING.PNT", "OLD.PNT", "MISSING.PNT"});
  EXPECT_EQ(end, HeadEnd::kBadDate);
  EXPECT_EQ(Report(), kTitleLines);
  // The new list's stamp was not tried.
  EXPECT_EQ(StampErrors(), std::make_pair(0, 0));
}

}  // namespace
}  // namespace quill
