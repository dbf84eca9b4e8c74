// The change log: the report's entries as JSON Lines, UTF-8, one object a
// line in the report's order, and last one object for the run, for
// scripts, web pages and databases.
//
// An entry:
//   {"node":"2:5020/100","point":3,"change":"changed",
//    "old":{...},"new":{...},"fields":["sysop"]}
// "change" is "new", "deleted", "changed" (a point's line changed) or
// "node" (the node's Boss line changed; "point" is null). "node" is the
// address of the node's header, null before the first one. "old" and "new"
// are the sides the entry has, each a line split at its commas into
// "keyword", "number" (for a Boss line "address"), "system", "location",
// "sysop", "phone", "speed" (empty when the line has no such field) and
// "flags" (the fields after the speed that are not empty, a list), and
// "line", the whole line. "fields" names those that differ, in that order
// (none when the lines differ in empty fields alone).
//
// The run: {"run":{"editions":{"old":{"name":..,"date":..},"new":{..}},
// "totals":{"nodes":{"old":..,"new":..},"points":{..},"real_points":{..},
// "deleted":..,"new":..,"changed":..},"quill":"0.1.7"}}, the names and
// dates as the report's head shows them, the totals as its end does.
#pragma once

#include <string_view>

#include "platform/text_file.h"
#include "report/report_entry.h"
#include "report/run_counters.h"

namespace quill {

// Writes `entry` to `log` as one JSON line.
void WriteLogEntry(TextFile& log, const ReportEntry& entry);

// What the run object says of one edition: its name and date as the
// report's head shows them (code page 866; an empty date is null).
struct LogEdition {
  std::string_view name;
  std::string_view date;
};

// Writes the run object, the log's last line.
void WriteLogRun(TextFile& log, const LogEdition& old_edition,
                 const LogEdition& new_edition, const RunCounters& counters);

}  // namespace quill
