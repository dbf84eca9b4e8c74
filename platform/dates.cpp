/*
 * Reads strftime patterns into a NationalFormats, writes dates and times by it, and takes file
 * stamps from the file system. The pattern readers change only what a pattern tells them, so a
 * field they learn nothing about keeps its default. The text functions take that struct as an
 * argument, and no state is kept between calls. File stamps and the clock both pass through
 * FromTm, but only file stamps are rounded to even seconds and then checked field by field.
 */
#include "platform/dates.h"

#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/file_names.h"

namespace quill {
namespace {

// Keeps the last two digits, so 5 gives "05" and 123 gives "23". The value must not be negative,
// since the remainders would then fall below '0'.
void AppendTwoDigits(Str30& text, int value) {
  char d[2] = {static_cast<char>('0' + value / 10 % 10),
               static_cast<char>('0' + value % 10)};
  Append(text, std::string_view(d, 2));
}

void AppendNumber(Str30& text, int value) {
  if (value >= 10) {
    AppendTwoDigits(text, value);
  } else {
    char d = static_cast<char>('0' + value);
    Append(text, std::string_view(&d, 1));
  }
}

// A byte the report can show in any code page: printable ASCII, space
// included. A separator outside it is most often the first byte of a
// multibyte character.
bool IsPrintableAscii(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte <= 0x7e;
}

// A morning or afternoon text the report can show: not empty, and every
// byte printable ASCII.
bool IsPrintableAscii(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsPrintableAscii(c)) return false;
  }
  return true;
}

// 2000 is a leap year by the 400 rule, 1900 is not, and 2004 is by the first test.
bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// std::tm counts years from 1900 and months from 0. It has no fraction of a second, so millisecond
// stays 0 until a caller fills it.
DateTime FromTm(const std::tm& tm) {
  DateTime dt;
  dt.year = tm.tm_year + 1900;
  dt.month = tm.tm_mon + 1;
  dt.day = tm.tm_mday;
  dt.hour = tm.tm_hour;
  dt.minute = tm.tm_min;
  dt.second = tm.tm_sec;
  return dt;
}

// Reads the date order and separator from a strftime date format.
void ReadDateFormat(std::string_view fmt, NationalFormats& out) {
  // The composite %D and %F are spelled out first, so that the search below meets each field on
  // its own and can compare positions.
  std::string expanded;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] == '%' && i + 1 < fmt.size()) {
      char c = fmt[i + 1];
      if (c == 'D') {
        expanded += "%m/%d/%y";
      } else if (c == 'F') {
        expanded += "%Y-%m-%d";
      } else {
        expanded += fmt.substr(i, 2);
      }
      ++i;
    } else {
      expanded += fmt[i];
    }
  }
  size_t day = std::string::npos, month = day, year = day;
  for (size_t i = 0; i + 1 < expanded.size(); ++i) {
    if (expanded[i] != '%') continue;
    char c = expanded[i + 1];
    // A modifier or flag stands between the percent sign and the letter, as in %Ey or %-d, so the
    // field letter is one byte further. The position kept is still that of the percent sign.
    if (c == 'E' || c == 'O' || c == '-' || c == '_' || c == '0') {
      if (i + 2 < expanded.size()) c = expanded[i + 2];
    }
    if ((c == 'd' || c == 'e') && day == std::string::npos) day = i;
    if ((c == 'm' || c == 'b' || c == 'h') && month == std::string::npos) {
      month = i;
    }
    if ((c == 'y' || c == 'Y' || c == 'C') && year == std::string::npos) {
      year = i;
    }
  }
  // With a field missing there is no order to learn, so both the order and the separator keep
  // their defaults.
  if (day == std::string::npos || month == std::string::npos ||
      year == std::string::npos) {
    return;
  }
  // For "%Y-%m-%d" the year is at 0, the month at 3 and the day at 6, which gives 2. For
  // "%d.%m.%Y" the day at 0 is before the month at 3, which gives 1.
  if (year < month && month < day) {
    out.date_order = 2;
  } else if (day < month) {
    out.date_order = 1;
  } else {
    out.date_order = 0;
  }
  // The separator: the first byte after the first field that is not part of
  // a conversion, when it is one the report can show.
  size_t first = std::min(day, std::min(month, year));
  for (size_t i = first + 2; i < expanded.size(); ++i) {
    char c = expanded[i];
    if (c == '%') break;
    // These letters may be the tail of a conversion with a modifier: in "%Ey/%m" the scan starts
    // at 'y' and must pass it to reach '/'.
    if (c != 'E' && c != 'O' && c != 'd' && c != 'e' && c != 'm' && c != 'y' &&
        c != 'Y') {
      // The search ends here even when the byte is refused; a later byte of the same multibyte
      // character is not tried.
      if (IsPrintableAscii(c)) out.date_separator = c;
      break;
    }
  }
}

// Reads the clock and the hour's leading zero from a strftime time format.
void ReadTimeFormat(std::string_view fmt, NationalFormats& out) {
  // The first hour conversion decides everything and ends the function; conversions that tell
  // nothing of the hour, such as %p, are passed over.
  for (size_t i = 0; i + 1 < fmt.size(); ++i) {
    if (fmt[i] != '%') continue;
    char c = fmt[i + 1];
    size_t next = i + 2;
    if (c == 'E' || c == 'O') {
      if (i + 2 >= fmt.size()) return;
      c = fmt[i + 2];
      next = i + 3;
    }
    switch (c) {
      case 'H':
      case 'T':
        out.clock_24h = true;
        out.hour_leading_zero = true;
        break;
      case 'k':
        out.clock_24h = true;
        out.hour_leading_zero = false;
        break;
      case 'I':
      case 'r':
        out.clock_24h = false;
        out.hour_leading_zero = true;
        break;
      case 'l':
        out.clock_24h = false;
        out.hour_leading_zero = false;
        break;
      case 'R':
        out.clock_24h = true;
        out.hour_leading_zero = true;
        break;
      default:
        continue;
    }
    // These stand for a whole time, so what follows them is not the separator between hour and
    // minute.
    if (c == 'T' || c == 'R' || c == 'r') {
      out.time_separator = ':';
    } else if (next < fmt.size() && fmt[next] == '%' && next + 1 < fmt.size()) {
      // Two conversions side by side: no separator to learn.
    } else if (next < fmt.size() && IsPrintableAscii(fmt[next])) {
      out.time_separator = fmt[next];
    }
    return;
  }
}

bool IsCLocale(const char* name) {
  if (name == nullptr) return true;
  std::string_view n = name;
  // The prefix test takes in names such as "C.UTF-8".
  return n == "C" || n == "POSIX" || n.rfind("C.", 0) == 0;
}

}  // namespace

NationalFormats FormatsFromPatterns(std::string_view date_format,
                                    std::string_view time_format,
                                    std::string_view morning,
                                    std::string_view afternoon) {
  NationalFormats formats;
  ReadDateFormat(date_format, formats);
  ReadTimeFormat(time_format, formats);
  if (IsPrintableAscii(morning)) Assign(formats.morning, morning);
  if (IsPrintableAscii(afternoon)) Assign(formats.afternoon, afternoon);
  return formats;
}

NationalFormats NationalFormatsFromLocale() {
  // A null locale argument only asks for the current name and changes nothing.
  if (IsCLocale(std::setlocale(LC_TIME, nullptr))) return NationalFormats{};
  auto text = [](nl_item item) {
    const char* s = nl_langinfo(item);
    return std::string_view(s ? s : "");
  };
  return FormatsFromPatterns(text(D_FMT), text(T_FMT), text(AM_STR),
                             text(PM_STR));
}

Str30 DateText(const DateTime& date, const NationalFormats& formats) {
  int first = date.month, second = date.day, third = date.year % 100;
  if (formats.date_order == 1) {
    first = date.day;
    second = date.month;
  } else if (formats.date_order == 2) {
    first = date.year % 100;
    second = date.month;
    third = date.day;
  }
  std::string_view sep(&formats.date_separator, 1);
  Str30 text;
  AppendTwoDigits(text, first);
  Append(text, sep);
  AppendTwoDigits(text, second);
  Append(text, sep);
  AppendTwoDigits(text, third);
  return text;
}

Str30 DateTimeText(const DateTime& stamp, const NationalFormats& formats) {
  Str30 text = DateText(stamp, formats);
  // Midnight counts as no time at all; milliseconds are not looked at, so 00:00:00.500 also gives
  // the date alone.
  if (stamp.hour == 0 && stamp.minute == 0 && stamp.second == 0) return text;
  int hour = stamp.hour;
  // On the 12-hour clock 0 becomes 12, 12 stays and 14 becomes 2.
  if (!formats.clock_24h) {
    if (hour == 0) {
      hour = 12;
    } else if (hour > 12) {
      hour -= 12;
    }
  }
  std::string_view sep(&formats.time_separator, 1);
  Append(text, " ");
  if (formats.hour_leading_zero) {
    AppendTwoDigits(text, hour);
  } else {
    AppendNumber(text, hour);
  }
  Append(text, sep);
  AppendTwoDigits(text, stamp.minute);
  Append(text, sep);
  AppendTwoDigits(text, stamp.second);
  if (!formats.clock_24h) {
    Append(text, " ");
    // Chosen by the stamp's own hour, since the converted one no longer tells 2 from 14.
    Append(text,
           stamp.hour < 12 ? formats.morning.view() : formats.afternoon.view());
  }
  return text;
}

DateTime CurrentDateTime() {
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm tm;
  ::localtime_r(&now.tv_sec, &tm);
  DateTime dt = FromTm(tm);
  // Whole hundredths of a second, times ten: 987654321 ns gives 98, then 980 ms.
  dt.millisecond = static_cast<int>(now.tv_nsec / 10000000) * 10;
  return dt;
}

int32_t TimeOfDayMs() {
  DateTime now = CurrentDateTime();
  // At 23:59:59.990 this is 86399990, well within 32 bits.
  return ((now.hour * 60 + now.minute) * 60 + now.second) * 1000 +
         now.millisecond;
}

StampStatus CheckStampFields(const DateTime& s) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (s.year < 1 || s.year > 9999 || s.month < 1 || s.month > 12) {
    return StampStatus::kBadDate;
  }
  // The month was checked above, so the index stays within 0 to 11.
  int days = kDays[s.month - 1] + (s.month == 2 && IsLeapYear(s.year) ? 1 : 0);
  if (s.day < 1 || s.day > days) return StampStatus::kBadDate;
  if (s.hour < 0 || s.hour >= 24 || s.minute < 0 || s.minute >= 60 ||
      s.second < 0 || s.second >= 60) {
    return StampStatus::kBadTime;
  }
  return StampStatus::kOk;
}

StampResult LastWriteDateTime(FileSystem& files, std::string_view path) {
  StampResult result;
  int handle = -1;
  // An empty path is reported as missing without being resolved or opened.
  int32_t code = path.empty() ? ENOENT
                              : files.Open(ResolvePath(files, path),
                                           OpenMode::kReadNoWait, handle);
  if (code != 0) {
    result.status = StampStatus::kOpenFailed;
    result.error_code = code;
    return result;
  }
  FileStatus status;
  std::tm tm;
  const bool known = files.StatHandle(handle, status) == 0;
  const time_t modified = static_cast<time_t>(status.modified);
  if (known && ::localtime_r(&modified, &tm) != nullptr) {
    result.stamp = FromTm(tm);
    // Rounded before the check, so a second of 9 becomes 8, while a leap second of 60 stays 60 and
    // ends as kBadTime.
    result.stamp.second -= result.stamp.second % 2;
  } else {
    // Unreadable information: both stamp words all ones.
    result.stamp = DateTime{1980 + 127, 15, 31, 31, 63, 62, 0};
  }
  files.Close(handle);
  result.status = CheckStampFields(result.stamp);
  return result;
}

}  // namespace quill
