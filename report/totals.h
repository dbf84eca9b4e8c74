// The end of a run's output: the statistics record and the report's tail.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text_file.h"
#include "report/stat_record.h"

namespace quill {

// The nine counters of a run.
struct RunCounters {
  int64_t nodes_old = 0, nodes_new = 0;
  int64_t points_old = 0, points_new = 0;
  int64_t real_points_old = 0, real_points_new = 0;
  int64_t new_count = 0, deleted_count = 0, changed_count = 0;
};

// The statistics record of a run dated `date_text`.
StatRecord MakeStatRecord(std::string_view date_text,
                          const RunCounters& counters);

// Appends the record of a run dated `date_text` to the statistics file open
// on `stat_fd` (see AppendRecord); 0 or the error code.
int32_t AppendStatRecord(FileSystem& files, int stat_handle,
                         std::string_view date_text,
                         const RunCounters& counters);

// Writes the no-changes line if nothing changed, the totals block and the
// closing text, which has no line end.
void WriteTotals(TextFile& report, const RunCounters& counters);

}  // namespace quill
