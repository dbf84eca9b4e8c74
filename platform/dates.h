// File stamps, the current date and time, and their texts in the national
// formats taken from the locale.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file_system.h"
#include "platform/fixed_str.h"

namespace quill {

// A calendar date with a time of day.
struct DateTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The settings behind date and time texts.
struct NationalFormats {
  int date_order = 0;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
  char date_separator = '/';
  char time_separator = ':';
  bool clock_24h = false;
  bool hour_leading_zero = false;
  Str30 morning = MakeStr<30>("am");
  Str30 afternoon = MakeStr<30>("pm");
};

// The formats of the process locale (LC_TIME); the defaults under C/POSIX.
NationalFormats NationalFormatsFromLocale();

// The formats that strftime patterns of a date and a time imply, with the
// morning and afternoon texts; the defaults where a pattern says nothing,
// and for a separator or a text the report cannot show (any byte outside
// printable ASCII, as in a multibyte character), since the report is code
// page 866 whatever the locale's character set. The date order and the
// clock stay the patterns'.
NationalFormats FormatsFromPatterns(std::string_view date_format,
                                    std::string_view time_format,
                                    std::string_view morning,
                                    std::string_view afternoon);

// Day, month and year (two digits each) in the national order.
Str30 DateText(const DateTime& date, const NationalFormats& formats);
// DateText, then unless the time is 00:00:00 a space and the time text.
Str30 DateTimeText(const DateTime& stamp, const NationalFormats& formats);

// The current local date and time.
DateTime CurrentDateTime();
// The local time of day in milliseconds since midnight, in 10 ms steps.
int32_t TimeOfDayMs();

enum class StampStatus { kOk, kOpenFailed, kBadDate, kBadTime };

// A file's last-write stamp, or why it could not be taken.
struct StampResult {
  StampStatus status = StampStatus::kOk;
  int32_t error_code = 0;  // the open's error code for kOpenFailed
  DateTime stamp;
};

// Checks a stamp's fields: the date first (year 1..9999, month, day of the
// month with leap years), then the time (hours < 24, minutes and seconds
// < 60).
StampStatus CheckStampFields(const DateTime& stamp);

// The last-write stamp of `path` in local time, seconds rounded down to even.
// Does not touch the pending error, and never waits for a FIFO's writer.
StampResult LastWriteDateTime(FileSystem& files, std::string_view path);

}  // namespace quill
