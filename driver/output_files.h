// The run's two outputs on disk, the report and the statistics file, told
// apart from its inputs by the file each handle has open, never by a name
// looked up a second time: a name that comes to mean another file between
// the check and the opening still never lands on an input.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/run_state.h"

namespace quill {

// Opens the report `name` into state.report without emptying it, refuses it
// when its handle's file is an input (kRefusedInput) or a statistics file of
// the configuration (kRefusedHistory), and only then empties it through that
// handle; its identity joins state.report_files. 0, or why it was refused
// (then nothing of the file is touched). The empty name is the console.
int32_t CreateReport(RunState& state, std::string_view name);

// Opens the list `file` reads as the identity of an input: refused with
// kRefusedReport (and closed) when its handle's file is a report of this
// run; otherwise its identity joins state.input_files. 0, the refusal, or
// the code of a status that could not be taken.
int32_t AcceptList(RunState& state, TextFile& file);

// Opens state.stat_file_name for appending records, creating it when
// missing (state.stat_created then says so), refused when its handle's file
// is an input or the report. 0, or why it was refused. The empty name sends
// the record to the console and opens nothing.
int32_t OpenStatistics(RunState& state);

// Appends the run's record dated `date_text`; state.record_in says when it
// is in, and from that moment on the run has completed (see
// SetRunComplete). 0 or the error code.
int32_t AppendRunRecord(RunState& state, std::string_view date_text);

// Closes the statistics file at the end of the run. A file this run created
// is removed again when the run ends without its record, if it is still
// the empty file this run made.
void CloseStatistics(RunState& state);

}  // namespace quill
