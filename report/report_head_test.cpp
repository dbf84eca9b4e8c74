#include "report/report_head.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "platform/scratch_dir.h"

namespace quill {
namespace {

// Sets the last-write time of `path`; false when the file system does not
// keep it as given.
bool SetModified(const std::string& path, time_t when) {
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = when;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  struct stat st;
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 &&
         stat(path.c_str(), &st) == 0 && st.st_mtime == when;
}

class ReportHeadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = getenv("TZ");
    had_tz_ = tz != nullptr;
    if (had_tz_) old_tz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
    report_ = std::make_unique<TextFile>(io_);
    console_ = std::make_unique<TextFile>(io_);
    CreateForWriting(*report_, dir_.File("report.txt"));
    CreateForWriting(*console_, dir_.File("console.txt"));
  }
  void TearDown() override {
    if (had_tz_) {
      setenv("TZ", old_tz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  // Creates `name` in the test directory, last written on 3 September 2000
  // at 14:05:08 UTC.
  std::string MakeList(const std::string& name) {
    std::string path = dir_.Write(name, "Boss,2:5020/100\r\n");
    std::tm when = {};
    when.tm_year = 2000 - 1900;
    when.tm_mon = 8;
    when.tm_mday = 3;
    when.tm_hour = 14;
    when.tm_min = 5;
    when.tm_sec = 8;
    EXPECT_TRUE(SetModified(path, timegm(&when)));
    return path;
  }

  HeadEnd Write(const HeadInput& input,
                const NationalFormats& formats = NationalFormats()) {
    HeadEnd end = WriteReportHead(input, formats, *report_, *console_);
    CloseTextFile(*report_);
    CloseTextFile(*console_);
    return end;
  }
  std::string Report() { return dir_.Read("report.txt"); }
  std::string Console() { return dir_.Read("console.txt"); }

  ScratchDir dir_;
  IoContext io_;  // the context of the test's files
  std::unique_ptr<TextFile> report_, console_;
  bool had_tz_ = false;
  std::string old_tz_;
};

const std::string kTitleLines =
    "\r\n"
    "                          \xFA Changes in pointlist \xFA\r\n"
    "\r\n";

TEST_F(ReportHeadTest, TitleAndBothPointlistsWithTheirStamps) {
  std::string old_path = MakeList("OLD.PNT");
  std::string new_path = MakeList("NEW.PNT");
  EXPECT_EQ(Write({old_path, new_path, "OLD.PNT", "NEW.PNT"}),
            HeadEnd::kWritten);
  EXPECT_EQ(Report(), kTitleLines +
                          "Old pointlist: OLD.PNT (09/03/00 2:05:08 pm)\r\n"
                          "New pointlist: NEW.PNT (09/03/00 2:05:08 pm)\r\n"
                          "\r\n");
  EXPECT_EQ(Console(), "");
  // The title line is 50 bytes.
  EXPECT_EQ(kTitleLines.size(), 2 + 50 + 2 + 2u);
}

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

TEST_F(ReportHeadTest, AMissingOldListLosesItsLineToTheConsole) {
  std::string new_path = MakeList("NEW.PNT");
  EXPECT_EQ(
      Write({dir_.File("MISSING.PNT"), new_path, "MISSING.PNT", "NEW.PNT"}),
      HeadEnd::kWritten);
  EXPECT_EQ(Report(), kTitleLines +
                          "New pointlist: NEW.PNT (09/03/00 2:05:08 pm)\r\n"
                          "\r\n");
  EXPECT_EQ(Console(), "Error 2 opening the file\r\n");
}

TEST_F(ReportHeadTest, AMissingNewListLosesItsLineAndTheClosingBlankLine) {
  std::string old_path = MakeList("OLD.PNT");
  EXPECT_EQ(
      Write({old_path, dir_.File("MISSING.PNT"), "OLD.PNT", "MISSING.PNT"}),
      HeadEnd::kWritten);
  EXPECT_EQ(Report(),
            kTitleLines + "Old pointlist: OLD.PNT (09/03/00 2:05:08 pm)\r\n");
  EXPECT_EQ(Console(), "Error 2 opening the file\r\n");
}

TEST_F(ReportHeadTest, BothListsMissingGiveTwoConsoleLines) {
  EXPECT_EQ(Write({dir_.File("A"), dir_.File("B"), "A", "B"}),
            HeadEnd::kWritten);
  EXPECT_EQ(Report(), kTitleLines);
  EXPECT_EQ(Console(),
            "Error 2 opening the file\r\n"
            "Error 2 opening the file\r\n");
}

TEST_F(ReportHeadTest, AStampThatIsNoValidDateEndsTheHeadAtOnce) {
  // Year 10000 needs a file system that keeps such a time; tmpfs does.
  std::string old_path = "/dev/shm/quill-head-" + std::to_string(getpid());
  std::ofstream(old_path) << "Boss,2:5020/100\r\n";
  bool kept = SetModified(old_path, 253402300800);  // 10000-01-01 UTC
  if (!kept) {
    std::remove(old_path.c_str());
    GTEST_SKIP() << "no file system here keeps a last-write time in 10000";
  }
  HeadEnd end =
      Write({old_path, dir_.File("MISSING.PNT"), "OLD.PNT", "MISSING.PNT"});
  std::remove(old_path.c_str());
  EXPECT_EQ(end, HeadEnd::kBadDate);
  EXPECT_EQ(Report(), kTitleLines);
  // The new list's stamp was not taken: no console line for it.
  EXPECT_EQ(Console(), "");
}

}  // namespace
}  // namespace quill
