// One line of the statistics file: the date text, then nine counts, each
// behind its own control byte, then CR LF. The oldest record comes first.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file_system.h"
#include "platform/fixed_str.h"
#include "platform/record_append.h"
#include "report/run_counters.h"

namespace quill {

// The counts of a record, in the order they stand in it.
enum StatField : int {
  kStatNodesOld,
  kStatNodesNew,
  kStatPointsOld,
  kStatPointsNew,
  kStatDeleted,
  kStatNew,
  kStatRealPointsOld,
  kStatRealPointsNew,
  kStatChanged,
  kStatFieldCount
};

// The byte in front of each count; 9 and 10 are never used, so the ninth
// mark is 11.
inline constexpr char kStatFieldMarks[kStatFieldCount] = {
    '\x01', '\x02', '\x03', '\x04', '\x05', '\x06', '\x07', '\x08', '\x0B'};

// True when `c` is one of the marks.
bool IsStatFieldMark(char c);

// A record's contents.
struct StatRecord {
  Str30 date_text;
  int64_t values[kStatFieldCount] = {};  // indexed by StatField
};

// The bytes of `record`, its line end included.
Str255 StatRecordText(const StatRecord& record);

// The statistics record of a run dated `date_text`.
StatRecord MakeStatRecord(std::string_view date_text,
                          const RunCounters& counters);

// Appends the record of a run dated `date_text` to the statistics file open
// as `stat_handle` (see AppendRecord, also for `given_back`); 0 or the
// error code.
int32_t AppendStatRecord(FileSystem& files, int stat_handle,
                         std::string_view date_text,
                         const RunCounters& counters,
                         OnRecordIn on_in = nullptr,
                         bool* given_back = nullptr);

// How reading one count of a record ended.
enum class CountEnd { kRead, kNotANumber, kTooLarge };

// Reads the count at the start of `text`, an optional '-' and decimal
// digits, up to the first other byte, and moves `text` past it: kTooLarge
// when it does not fit in 64 bits, `text` then left as it was.
CountEnd TakeStatCount(std::string_view& text, int64_t& value);

// Reads a line of the statistics file, without its line end, into
// `record`. False when the line is no record: an empty date text or one
// holding a mark byte, a mark missing or out of order, a count that is not
// an optional '-' and decimal digits within 64 bits, or bytes after the
// last count.
bool ParseStatRecord(std::string_view line, StatRecord& record);

}  // namespace quill
