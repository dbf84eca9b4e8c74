#include "report/report_head.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace quill {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReportHeadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPendingIoError(0);
    setenv("TZ", "UTC", 1);
    tzset();
    dir_ = fs::temp_directory_path() /
           ("quill_head_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    report_ = std::make_unique<TextFile>();
    console_ = std::make_unique<TextFile>();
    CreateForWriting(*report_, (dir_ / "report.txt").string());
    CreateForWriting(*console_, (dir_ / "console.txt").string());
  }
  void TearDown() override {
    fs::remove_all(dir_);
    SetPendingIoError(0);
  }

  // Creates `name` in the test directory, last written on 3 September 2000
  // at 14:05:08 UTC.
  std::string MakeList(const std::string& name) {
    fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << "Boss,2:5020/100\r\n";
    std::tm when = {};
    when.tm_year = 2000 - 1900;
    when.tm_mon = 8;
    when.tm_mday = 3;
    when.tm_hour = 14;
    when.tm_min = 5;
    when.tm_sec = 8;
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = timegm(&when);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    return path.string();
  }

  HeadEnd Write(const HeadInput& input,
                const NationalFormats& formats = NationalFormats()) {
    HeadEnd end = WriteReportHead(input, formats, *report_, *console_);
    CloseTextFile(*report_);
    CloseTextFile(*console_);
    return end;
  }
  std::string Report() { return ReadBytes(dir_ / "report.txt"); }
  std::string Console() { return ReadBytes(dir_ / "console.txt"); }

  fs::path dir_;
  std::unique_ptr<TextFile> report_, console_;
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
  EXPECT_EQ(Write({(dir_ / "MISSING.PNT").string(), new_path, "MISSING.PNT",
                   "NEW.PNT"}),
            HeadEnd::kWritten);
  EXPECT_EQ(Report(), kTitleLines +
                          "New pointlist: NEW.PNT (09/03/00 2:05:08 pm)\r\n"
                          "\r\n");
  EXPECT_EQ(Console(), "Error 2 opening the file\r\n");
}

TEST_F(ReportHeadTest, AMissingNewListLosesItsLineAndTheClosingBlankLine) {
  std::string old_path = MakeList("OLD.PNT");
  EXPECT_EQ(Write({old_path, (dir_ / "MISSING.PNT").string(), "OLD.PNT",
                   "MISSING.PNT"}),
            HeadEnd::kWritten);
  EXPECT_EQ(Report(),
            kTitleLines + "Old pointlist: OLD.PNT (09/03/00 2:05:08 pm)\r\n");
  EXPECT_EQ(Console(), "Error 2 opening the file\r\n");
}

TEST_F(ReportHeadTest, BothListsMissingGiveTwoConsoleLines) {
  EXPECT_EQ(Write({(dir_ / "A").string(), (dir_ / "B").string(), "A", "B"}),
            HeadEnd::kWritten);
  EXPECT_EQ(Report(), kTitleLines);
  EXPECT_EQ(Console(),
            "Error 2 opening the file\r\n"
            "Error 2 opening the file\r\n");
}

}  // namespace
}  // namespace quill
