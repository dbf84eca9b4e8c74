/*
 * Writes the tail of a report from one RunCounters. Two helpers each put out a label, its number
 * or pair of numbers and a line end, and WriteTotals calls them from top to bottom, so the order
 * of the calls is the layout of the block.
 */
#include "report/totals.h"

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

void WriteTotals(TextFile& report, const RunCounters& counters) {
  // These three counts alone decide: lists that went from 2 to 3 nodes still get the no-changes
  // line when all three are 0.
  if (counters.deleted_count == 0 && counters.new_count == 0 &&
      counters.changed_count == 0) {
    WriteText(report, kNoChangesLine);
    WriteLineEnd(report);
  }
  // Written in both cases, so without the no-changes line the tail starts with this line end.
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
