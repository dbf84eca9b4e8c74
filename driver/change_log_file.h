// Where the change log goes: the file of the CHANGELOG line, opened, written
// and then finished or abandoned through these calls alone, so that how the
// log reaches its place can change without its writers knowing. It is told
// apart from the run's inputs, its statistics files and its report by the
// file each handle has open, as the report is: it never lands on any of
// them.
#pragma once

#include <cstdint>

#include "driver/run_state.h"

namespace quill {

// Opens state.change_log_name into state.change_log for writing, without
// emptying it; refuses it when its name or its handle's file is an input
// (kRefusedInput), a statistics file of the configuration or the one opened
// (kRefusedHistoryAsLog) or the report (kRefusedReportAsLog), and only
// then writes it: beside an existing regular file, to be put in its place
// when the run completes, or else in place, emptied. 0, or why it was refused
// (nothing of the file touched); the empty name names no file (ENOENT).
int32_t OpenChangeLog(RunState& state);

// Ends the written log once the run has everything it needs for its
// record: passes on its bytes and closes it. 0, or the code of the write
// that failed (the log is then left to AbandonChangeLog).
int32_t FinishChangeLog(RunState& state);

// Puts a finished log that was written beside an existing one in that one's
// place, just before the record (a log written in place is there already).
// 0, or why it could not be put there (the new file is then taken away).
int32_t PutChangeLogInPlace(RunState& state);

// Ends a log that was opened but not finished, as the run stops: what was
// written of it is taken back, so that no script takes part of a log for
// the whole (a run's log is whole only with its run object, its last line).
void AbandonChangeLog(RunState& state);

}  // namespace quill
