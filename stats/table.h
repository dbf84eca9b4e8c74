// The statistics history as an aligned text table for the terminal.
#pragma once

#include <string>
#include <vector>

#include "report/stat_record.h"

namespace quill {

// A header line and one row per record, oldest first, each ending in LF:
// the date, nodes, points and real points as old/new, the deleted, new and
// changed counts, and how many points the new list has more than that of
// the record before ("+12", "-3", "0"; "-" for the first record). Columns
// are two spaces apart; the date stands left, the numbers right.
std::string FormatStatTable(const std::vector<StatRecord>& records);

}  // namespace quill
