#include "report/report_head.h"

#include <cstring>

#include "platform/diagnostics.h"
#include "report/report_texts.h"

namespace quill {
namespace {

enum class LineEnd { kWritten, kNoStamp, kBadDate, kBadTime };

// One pointlist line of the head, or the console line when the stamp of
// `path` cannot be taken.
LineEnd WritePointlistLine(std::string_view label, std::string_view path,
                           std::string_view name,
                           const NationalFormats& formats, TextFile& report,
                           TextFile& console) {
  StampResult stamp = LastWriteDateTime(*report.io->files, path);
  switch (stamp.end) {
    case StampEnd::kTaken:
      break;
    case StampEnd::kOpenFailed:
      WriteText(console, kStampErrorPrefix);
      WriteInteger(console, stamp.error_code);
      WriteText(console, kStampErrorSuffix);
      WriteLineEnd(console);
      WriteNote(*report.io->files, path, 0, std::strerror(stamp.error_code));
      return LineEnd::kNoStamp;
    case StampEnd::kBadDate:
      return LineEnd::kBadDate;
    case StampEnd::kBadTime:
      return LineEnd::kBadTime;
  }
  WriteText(report, label);
  WriteText(report, name);
  WriteText(report, kStampOpen);
  WriteText(report, DateTimeText(stamp.stamp, formats).view());
  WriteByte(report, kStampClose);
  WriteLineEnd(report);
  return LineEnd::kWritten;
}

}  // namespace

HeadEnd WriteReportHead(const HeadInput& input, const NationalFormats& formats,
                        TextFile& report, TextFile& console) {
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
  LineEnd end = LineEnd::kWritten;
  for (const List& list : lists) {
    end = WritePointlistLine(list.label, list.path, list.name, formats, report,
                             console);
    if (end == LineEnd::kBadDate) return HeadEnd::kBadDate;
    if (end == LineEnd::kBadTime) return HeadEnd::kBadTime;
  }
  // Only a written new-pointlist line closes the head with a blank line.
  if (end == LineEnd::kWritten) WriteLineEnd(report);
  return HeadEnd::kWritten;
}

}  // namespace quill
