// The run's two outputs on disk, the report and the statistics file, told
// apart from its inputs by the file each handle has open, never by a name
// looked up a second time: a name that comes to mean another file between
// the check and the opening still never lands on an input. Every input and
// an existing statistics file are open before the report is opened, and a
// statistics file that does not exist yet is created only to take the
// record.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/run_state.h"

namespace quill {

// Why `name`, met on an OUTFILE line, is refused before anything is opened:
// it names an input (kRefusedInput), a statistics file (kRefusedHistory),
// a directory or a file without write permission. 0 when it passes.
int32_t ReportNameRefusal(RunState& state, std::string_view name);

// True when the list name `name` is the name of the report of an earlier
// OUTFILE line (`state.report_names`), which a run never reads.
bool NamesEarlierReport(RunState& state, std::string_view name);

// Opens the report `name` into state.report without emptying it, refuses it
// when its handle's file is an input (kRefusedInput) or a statistics file of
// the configuration (kRefusedHistory), and only then empties it through that
// handle; its identity joins state.report_files. 0, or why it was refused
// (then nothing of the file is touched). The empty name is the console.
// With `keep_until_complete`, an existing regular file is not emptied: the
// report is written to a new file beside it (state.report_stage), or, where
// none can be made, in its place after a note.
int32_t CreateReport(RunState& state, std::string_view name,
                     bool keep_until_complete = false);

// Makes a new file beside the existing regular file that `file` has open as
// `name`, to be put in its place by `stage` when the run completes: the new
// file's handle, or -1 when `file` is no regular file or no new file can be
// made there (then a note says the output, named by `what`, is written in
// its place).
int StageOutput(RunState& state, const TextFile& file, std::string_view name,
                std::string_view what, StagedFile& stage);

// The files an output put in place may never replace: the run's inputs and
// its statistics files.
std::vector<FileId> KeptFiles(const RunState& state);

// Puts a report written beside the old one in its place (see
// CreateReport); 0, or why it could not be (the new file is then gone and
// the old report as it was).
int32_t PutReportInPlace(RunState& state);

// Takes away a report written beside the old one that was not put in its
// place: a run that does not complete leaves the old report as it was.
void DropUnfinishedReport(RunState& state);

// Closes the handles that kept the identities of the run's reports, at the
// run's end.
void LetReportsGo(RunState& state);

// Learns the identity of the list `file` reads from its handle and adds it
// to state.input_files. 0, or the code of a status that could not be taken.
int32_t AcceptList(RunState& state, TextFile& file);

// Opens the statistics file when it exists, before the report: its handle's
// file joins state.history_files, or is refused when it is an input. When
// it does not exist, state.stat_to_create says so and nothing is made. A
// refusal is kept in state.stat_refusal for OpenStatistics.
void OpenHistory(RunState& state);

// Says whether the run may give its record to state.stat_file_name: 0, or
// why not (a cut name, a refusal OpenHistory kept, the report of this run,
// a directory that a missing file cannot be created in). The empty name
// sends the record to the console.
int32_t OpenStatistics(RunState& state);

// Takes the lock of an existing statistics file, waiting for any other
// holder, before the new report is put in place; AppendRunRecord then
// finds it taken. Nothing when there is no open statistics file.
void LockHistory(RunState& state);

// Appends the run's record dated `date_text`, first creating the
// statistics file when it does not exist yet, exclusively and with the
// termination signals held, so that no end of the run leaves a new file
// without its record; state.record_in says when it is in, and from that
// moment on the run has completed (see SetRunComplete). 0 or the error
// code.
int32_t AppendRunRecord(RunState& state, std::string_view date_text);

// Closes the statistics file at the end of the run. A file this run created
// is removed again when the run ends without its record, if it is still
// the empty file this run made.
void CloseStatistics(RunState& state);

}  // namespace quill
