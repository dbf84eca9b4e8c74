// The end of the report: the no-changes line, the totals and the closing
// text.
#pragma once

#include "platform/text_file.h"
#include "report/run_counters.h"

namespace quill {

// Writes the no-changes line if nothing changed, the totals block and the
// closing text, which has no line end.
void WriteTotals(TextFile& report, const RunCounters& counters);

}  // namespace quill
