/*
 * Writes the report's title and then one line for each pointlist, the old list first. Each line
 * needs the list's last-write stamp: a list whose stamp cannot be taken loses its line and the
 * head goes on, while an invalid date or time ends the head at once.
 */
#include "report/report_head.h"

#include "report/report_texts.h"

namespace quill {
namespace {

// kNoStamp lets the head go on to the next list; the two bad ends stop it.
enum class LineEnd { kWritten, kNoStamp, kBadDate, kBadTime };

// One pointlist line of the head; `error` takes the error code when the
// stamp of `path` cannot be taken.
LineEnd WritePointlistLine(std::string_view label, std::string_view path,
                           std::string_view name,
                           const NationalFormats& formats, TextFile& report,
                           int32_t& error, Str30& date) {
  // The stamp is taken before anything is written, so a failure leaves no half line in the report.
  StampResult stamp = LastWriteDateTime(*report.io->files, path);
  switch (stamp.end) {
    case StampEnd::kTaken:
      break;
    case StampEnd::kOpenFailed:
      error = stamp.error_code;
      return LineEnd::kNoStamp;
    case StampEnd::kBadDate:
      return LineEnd::kBadDate;
    case StampEnd::kBadTime:
      return LineEnd::kBadTime;
  }
  WriteText(report, label);
  WriteText(report, name);
  WriteText(report, kStampOpen);
  date = DateTimeText(stamp.stamp, formats);
  WriteText(report, date.view());
  WriteByte(report, kStampClose);
  WriteLineEnd(report);
  return LineEnd::kWritten;
}

}  // namespace

HeadResult WriteReportHead(const HeadInput& input,
                           const NationalFormats& formats, TextFile& report) {
  WriteLineEnd(report);
  WriteText(report, kTitleIndent);
  WriteByte(report, kTitleDot);
  WriteText(report, kTitleText);
  WriteByte(report, kTitleDot);
  WriteLineEnd(report);
  WriteLineEnd(report);

  struct List {
    std::string_view label, path, name;
  } lists[] = {
      {kOldPointlistLabel, input.old_path, input.old_name},
      {kNewPointlistLabel, input.new_path, input.new_name},
  };
  HeadResult result;
  LineEnd end = LineEnd::kWritten;
  // `end` is overwritten by each list, so after the loop it tells how the new list's line ended.
  for (int i = 0; i < 2; ++i) {
    const List& list = lists[i];
    end = WritePointlistLine(list.label, list.path, list.name, formats, report,
                             result.stamp_error[i], result.dates[i]);
    if (end == LineEnd::kBadDate || end == LineEnd::kBadTime) {
      result.end =
          end == LineEnd::kBadDate ? HeadEnd::kBadDate : HeadEnd::kBadTime;
      // After a bad old stamp the new list is not tried: its error stays 0 and its date empty.
      return result;
    }
  }
  // Only a written new-pointlist line closes the head with a blank line.
  if (end == LineEnd::kWritten) WriteLineEnd(report);
  return result;
}

}  // namespace quill
