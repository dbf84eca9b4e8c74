#include "platform/dates.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <string>

#include "platform/memory_files.h"
#include "platform/test_scratch_dir.h"
#include "platform/utc_zone.h"

namespace quill {
namespace {

NationalFormats European() {
  NationalFormats f;
  f.date_order = 1;
  f.date_separator = '.';
  f.clock_24h = true;
  f.hour_leading_zero = true;
  return f;
}

TEST(DatesTest, DateTimeText) {
  NationalFormats us;
  NationalFormats iso;
  iso.date_order = 2;
  iso.date_separator = '-';
  struct Case {
    DateTime stamp;
    const NationalFormats* formats;
    const char* want;
  } cases[] = {
      {{2000, 9, 3, 14, 5, 8}, &us, "09/03/00 2:05:08 pm"},
      {{2000, 9, 3, 0, 0, 0}, &us, "09/03/00"},
      {{2000, 9, 3, 0, 30, 10}, &us, "09/03/00 12:30:10 am"},
      {{2000, 9, 3, 12, 0, 0}, &us, "09/03/00 12:00:00 pm"},
      {{2000, 9, 3, 0, 0, 2}, &us, "09/03/00 12:00:02 am"},
      {{2000, 9, 3, 23, 59, 58}, &us, "09/03/00 11:59:58 pm"},
      {{2000, 9, 3, 14, 5, 8}, nullptr, "03.09.00 14:05:08"},
      {{2000, 9, 3, 9, 5, 8}, nullptr, "03.09.00 09:05:08"},
      {{2009, 12, 24, 1, 2, 4}, &iso, "09-12-24 1:02:04 am"},
  };
  NationalFormats european = European();
  for (const Case& c : cases) {
    const NationalFormats& f = c.formats ? *c.formats : european;
    EXPECT_EQ(DateTimeText(c.stamp, f).view(), c.want);
  }
  EXPECT_EQ(DateText({2000, 12, 19}, us).view(), "12/19/00");
}

TEST(DatesTest, StampChecks) {
  struct Case {
    DateTime stamp;
    StampStatus want;
  } cases[] = {
      {{2000, 2, 29, 0, 0, 0}, StampStatus::kOk},
      {{1900, 2, 29, 0, 0, 0}, StampStatus::kBadDate},
      {{2001, 2, 29, 0, 0, 0}, StampStatus::kBadDate},
      {{2000, 0, 1, 0, 0, 0}, StampStatus::kBadDate},
      {{2000, 13, 1, 0, 0, 0}, StampStatus::kBadDate},
      {{2000, 4, 31, 0, 0, 0}, StampStatus::kBadDate},
      {{2000, 4, 0, 0, 0, 0}, StampStatus::kBadDate},
      {{12000, 1, 1, 0, 0, 0}, StampStatus::kBadDate},
      {{0, 1, 1, 0, 0, 0}, StampStatus::kBadDate},
      {{2000, 1, 1, 0, 0, 60}, StampStatus::kBadTime},
      {{2000, 1, 1, 0, 0, 62}, StampStatus::kBadTime},
      {{2000, 1, 1, 0, 60, 0}, StampStatus::kBadTime},
      {{2000, 1, 1, 24, 0, 0}, StampStatus::kBadTime},
      // The date is checked first.
      {{2000, 13, 1, 24, 0, 0}, StampStatus::kBadDate},
      {{9999, 12, 31, 23, 59, 58}, StampStatus::kOk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckStampFields(c.stamp), c.want)
        << c.stamp.year << "-" << c.stamp.month << "-" << c.stamp.day << " "
        << c.stamp.hour << ":" << c.stamp.minute << ":" << c.stamp.second;
  }
}

class StampTest : public ::testing::Test {
 protected:
  UtcZone utc_;  // local time is UTC
  MemoryFiles files_;
};

// The text of the stamp of `path` in the default formats; its status is
// kOk.
std::string StampText(FileSystem& files, const std::string& path) {
  StampResult r = LastWriteDateTime(files, path);
  EXPECT_EQ(r.status, StampStatus::kOk) << path;
  return std::string(DateTimeText(r.stamp, NationalFormats{}).view());
}

TEST_F(StampTest, SecondsRoundDownToEven) {
  files_.Put("list", "x");
  files_.SetModified("list", 967989909);  // 2000-09-03 14:05:09 UTC
  EXPECT_EQ(StampText(files_, "list"), "09/03/00 2:05:08 pm");
  // The name is resolved as every name is.
  EXPECT_EQ(StampText(files_, "LIST"), "09/03/00 2:05:08 pm");
}

TEST_F(StampTest, AFileOnDiskGivesItsLastWriteTime) {
  ScratchDir dir;
  std::string path = dir.Write("list", "x");
  timespec times[2] = {{967989909, 0}, {967989909, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_EQ(StampText(SystemFiles(), path), "09/03/00 2:05:08 pm");
}

TEST_F(StampTest, MissingFileGivesItsErrorCode) {
  StampResult r = LastWriteDateTime(files_, "missing");
  EXPECT_EQ(r.status, StampStatus::kOpenFailed);
  EXPECT_EQ(r.error_code, ENOENT);
}

TEST_F(StampTest, AYearBeyond9999IsABadDate) {
  files_.Put("list", "x");
  files_.SetModified("list", 316592000000LL);  // in the year 12002
  EXPECT_EQ(LastWriteDateTime(files_, "list").status, StampStatus::kBadDate);
}

TEST(DatesTest, CLocaleGivesTheDefaults) {
  NationalFormats f = NationalFormatsFromLocale();  // tests run under "C"
  EXPECT_EQ(f.date_order, 0);
  EXPECT_EQ(f.date_separator, '/');
  EXPECT_EQ(f.time_separator, ':');
  EXPECT_FALSE(f.clock_24h);
  EXPECT_FALSE(f.hour_leading_zero);
  EXPECT_EQ(f.morning.view(), "am");
  EXPECT_EQ(f.afternoon.view(), "pm");
}

TEST(DatesTest, FormatsFromLocalePatterns) {
  struct Case {
    const char* date_format;
    const char* time_format;
    const char* want;  // 3 September 2000, 14:05:08
  } cases[] = {
      {"%m/%d/%y", "%r", "09/03/00 02:05:08 pm"},
      {"%d.%m.%Y", "%T", "03.09.00 14:05:08"},
      {"%d/%m/%y", "%H:%M:%S", "03/09/00 14:05:08"},
      {"%Y-%m-%d", "%H.%M.%S", "00-09-03 14.05.08"},
      {"%F", "%k:%M:%S", "00-09-03 14:05:08"},
      {"%D", "%l:%M:%S %p", "09/03/00 2:05:08 pm"},
      {"%d.%m.%Y", "", "03.09.00 2:05:08 pm"},
      {"", "", "09/03/00 2:05:08 pm"},
  };
  for (const Case& c : cases) {
    NationalFormats f =
        FormatsFromPatterns(c.date_format, c.time_format, "", "");
    EXPECT_EQ(DateTimeText({2000, 9, 3, 14, 5, 8}, f).view(), c.want)
        << c.date_format << " " << c.time_format;
  }
  NationalFormats f =
      FormatsFromPatterns("%m/%d/%y", "%I:%M:%S %p", "AM", "PM");
  EXPECT_EQ(DateTimeText({2000, 9, 3, 9, 5, 8}, f).view(),
            "09/03/00 09:05:08 AM");
}

TEST(DatesTest, TimeOfDayMovesInTenMillisecondSteps) {
  int32_t t = TimeOfDayMs();
  EXPECT_GE(t, 0);
  EXPECT_LT(t, 86400000);
  EXPECT_EQ(t % 10, 0);
}

}  // namespace
}  // namespace quill
