#include "platform/dates.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <string>

#include "testing/locales.h"
#include "testing/memory_files.h"
#include "testing/scratch_dir.h"
#include "testing/utc_zone.h"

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
    StampEnd want;
  } cases[] = {
      {{2000, 2, 29, 0, 0, 0}, StampEnd::kTaken},
      {{1900, 2, 29, 0, 0, 0}, StampEnd::kBadDate},
      {{2001, 2, 29, 0, 0, 0}, StampEnd::kBadDate},
      {{2000, 0, 1, 0, 0, 0}, StampEnd::kBadDate},
      {{2000, 13, 1, 0, 0, 0}, StampEnd::kBadDate},
      {{2000, 4, 31, 0, 0, 0}, StampEnd::kBadDate},
      {{2000, 4, 0, 0, 0, 0}, StampEnd::kBadDate},
      {{12000, 1, 1, 0, 0, 0}, StampEnd::kBadDate},
      {{0, 1, 1, 0, 0, 0}, StampEnd::kBadDate},
      {{2000, 1, 1, 0, 0, 60}, StampEnd::kBadTime},
      {{2000, 1, 1, 0, 0, 62}, StampEnd::kBadTime},
      {{2000, 1, 1, 0, 60, 0}, StampEnd::kBadTime},
      {{2000, 1, 1, 24, 0, 0}, StampEnd::kBadTime},
      // The date is checked first.
      {{2000, 13, 1, 24, 0, 0}, StampEnd::kBadDate},
      {{9999, 12, 31, 23, 59, 58}, StampEnd::kTaken},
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

// The text of the stamp of `path` in the default formats; its end is
// kTaken.
std::string StampText(FileSystem& files, const std::string& path) {
  StampResult r = LastWriteDateTime(files, path);
  EXPECT_EQ(r.end, StampEnd::kTaken) << path;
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
  EXPECT_EQ(r.end, StampEnd::kOpenFailed);
  EXPECT_EQ(r.error_code, ENOENT);
}

TEST_F(StampTest, AYearBeyond9999IsABadDate) {
  files_.Put("list", "x");
  files_.SetModified("list", 316592000000LL);  // in the year 12002
  EXPECT_EQ(LastWriteDateTime(files_, "list").end, StampEnd::kBadDate);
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

// The report is code page 866 whatever the locale's character set: a
// separator or a morning or afternoon text it cannot show gives way to the
// default, and only that; the order and the clock stay the locale's.
TEST(DatesTest, WhatTheReportCannotShowGivesWayToTheDefault) {
  struct Case {
    const char* date_format;
    const char* time_format;
    const char* morning;
    const char* afternoon;
    const char* want;  // 3 September 2000, 14:05:08, then 09:05:08
    const char* want_morning;
  } cases[] = {
      // UTF-8 and EUC-JP bytes of the Japanese year, month, day and hour
      // marks, which the old code cut after their first byte.
      {"%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5",
       "%H\xe6\x99\x82%M\xe5\x88\x86%S\xe7\xa7\x92", "", "",
       "00/09/03 14:05:08", "00/09/03 09:05:08"},
      {"%Y\xc7\xaf%m\xb7\xee%d\xc6\xfc", "%H\xbb\xfe%M\xca\xac%S", "", "",
       "00/09/03 14:05:08", "00/09/03 09:05:08"},
      // A 12-hour clock with UTF-8 morning and afternoon texts.
      {"%d/%m/%Y", "%r", "\xcf\x80\xce\xbc", "\xce\xbc\xce\xbc",
       "03/09/00 02:05:08 pm", "03/09/00 09:05:08 am"},
      // A text with one byte outside printable ASCII is not shown at all.
      {"%m/%d/%y", "%l:%M:%S %p", "AM", "P\tM", "09/03/00 2:05:08 pm",
       "09/03/00 9:05:08 AM"},
      {"%d\x7f%m\x7f%y", "%H\x01%M\x01%S", "", "", "03/09/00 14:05:08",
       "03/09/00 09:05:08"},
      // Printable ASCII stays as the locale has it, a space included.
      {"%d %m %Y", "%H.%M.%S", "", "", "03 09 00 14.05.08",
       "03 09 00 09.05.08"},
  };
  for (const Case& c : cases) {
    NationalFormats f = FormatsFromPatterns(c.date_format, c.time_format,
                                            c.morning, c.afternoon);
    EXPECT_EQ(DateTimeText({2000, 9, 3, 14, 5, 8}, f).view(), c.want)
        << c.date_format << " " << c.time_format;
    EXPECT_EQ(DateTimeText({2000, 9, 3, 9, 5, 8}, f).view(), c.want_morning)
        << c.date_format << " " << c.time_format;
  }
}

// Real locales, each built with localedef where it is not installed: the
// date and time texts of the report head and of the record.
TEST(DatesTest, LocalesGiveTextsOfPrintableAscii) {
  struct Case {
    TestLocale locale;
    const char* want;  // 3 September 2000, 14:05:08
  } cases[] = {
      {{"ja_JP.UTF-8", "ja_JP", "UTF-8"}, "00/09/03 14:05:08"},
      {{"ja_JP.EUC-JP", "ja_JP", "EUC-JP"}, "00/09/03 14:05:08"},
      {{"ko_KR.UTF-8", "ko_KR", "UTF-8"}, "00/09/03 14:05:08"},
      {{"ko_KR.EUC-KR", "ko_KR", "EUC-KR"}, "00/09/03 14:05:08"},
      {{"zh_CN.UTF-8", "zh_CN", "UTF-8"}, "00/09/03 14:05:08"},
      {{"el_GR.UTF-8", "el_GR", "UTF-8"}, "03/09/00 02:05:08 pm"},
      {{"hi_IN.UTF-8", "hi_IN", "UTF-8"}, "03/09/00 02:05:08 pm"},
      {{"de_DE.UTF-8", "de_DE", "UTF-8"}, "03.09.00 14:05:08"},
      {{"en_US.UTF-8", "en_US", "UTF-8"}, "09/03/00 02:05:08 PM"},
  };
  std::string skipped;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.name);
    LocaleScope scope;
    std::string why;
    if (!scope.Set(c.locale, why)) {
      skipped += why + "\n";
      continue;
    }
    const NationalFormats f = NationalFormatsFromLocale();
    const DateTime stamp{2000, 9, 3, 14, 5, 8};
    EXPECT_EQ(DateTimeText(stamp, f).view(), c.want);
    const std::string_view want(c.want);
    EXPECT_EQ(DateText(stamp, f).view(), want.substr(0, 8));
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST(DatesTest, TimeOfDayMovesInTenMillisecondSteps) {
  int32_t t = TimeOfDayMs();
  EXPECT_GE(t, 0);
  EXPECT_LT(t, 86400000);
  EXPECT_EQ(t % 10, 0);
}

}  // namespace
}  // namespace quill
