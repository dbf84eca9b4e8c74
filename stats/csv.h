// The statistics history as CSV for a spreadsheet.
#pragma once

#include <string>
#include <vector>

#include "report/stat_record.h"

namespace quill {

// A header row and one row per record, oldest first, lines ending in LF:
// the date as the file holds it, then nodes, points and real points (old,
// new), deleted, new and changed. A date holding a comma or a double quote
// is quoted, its quotes doubled.
std::string FormatStatCsv(const std::vector<StatRecord>& records);

}  // namespace quill
