#include "report/totals.h"

#include "platform/record_append.h"
#include "report/report_texts.h"

namespace quill {
namespace {

void WriteOldNewLine(TextFile& report, std::string_view label,
                     int64_t old_value, int64_t new_value) {
  WriteText(report, label);
  WriteInteger(report, old_value);
  WriteText(report, kOldNewSeparator);
  WriteInteger(report, new_value);
  WriteLineEnd(report);
}

void WriteCountLine(TextFile& report, std::string_view label, int64_t value) {
  WriteText(report, label);
  WriteInteger(report, value);
  WriteLineEnd(report);
}

}  // namespace

StatRecord MakeStatRecord(std::string_view date_text,
                          const RunCounters& counters) {
  StatRecord record;
  Assign(record.date_text, date_text);
  record.values[kStatNodesOld] = counters.nodes_old;
  record.values[kStatNodesNew] = counters.nodes_new;
  record.values[kStatPointsOld] = counters.points_old;
  record.values[kStatPointsNew] = counters.points_new;
  record.values[kStatDeleted] = counters.deleted_count;
  record.values[kStatNew] = counters.new_count;
  record.values[kStatRealPointsOld] = counters.real_points_old;
  record.values[kStatRealPointsNew] = counters.real_points_new;
  record.values[kStatChanged] = counters.changed_count;
  return record;
}

int32_t AppendStatRecord(FileSystem& files, int stat_handle,
                         std::string_view date_text,
                         const RunCounters& counters) {
  return AppendRecord(
      files, stat_handle,
      StatRecordText(MakeStatRecord(date_text, counters)).view());
}

void WriteTotals(TextFile& report, const RunCounters& counters) {
  if (counters.deleted_count == 0 && counters.new_count == 0 &&
      counters.changed_count == 0) {
    WriteText(report, kNoChangesLine);
    WriteLineEnd(report);
  }
  WriteLineEnd(report);
  WriteText(report, kTotalsTitle);
  WriteLineEnd(report);
  WriteOldNewLine(report, kNodesLabel, counters.nodes_old, counters.nodes_new);
  WriteOldNewLine(report, kPointsLabel, counters.points_old,
                  counters.points_new);
  WriteOldNewLine(report, kRealPointsLabel, counters.real_points_old,
                  counters.real_points_new);
  WriteCountLine(report, kDeletedLabel, counters.deleted_count);
  WriteCountLine(report, kNewLabel, counters.new_count);
  WriteCountLine(report, kChangedLabel, counters.changed_count);
  WriteLineEnd(report);
  WriteText(report, kClosingText);
}

}  // namespace quill
