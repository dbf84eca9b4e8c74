// The process: its command line, its stop, and the failure report written for
// an interruption, a processor fault or a bad file stamp.
#pragma once

#include <string_view>

#include "platform/fixed_str.h"
#include "platform/text_file.h"

namespace quill {

// The command line as main gets it.
struct CommandLine {
  int argc = 0;
  char** argv = nullptr;  // argv[0] names the program
};

// Remembers the program's file name (argv[0] without its directory) for
// the failure report, which a signal handler writes.
void SetModuleName(const CommandLine& command_line);
// Number of arguments after the program name.
int ArgumentCount(const CommandLine& command_line);
// The n-th argument (from 1), cut to 255 bytes; empty beyond the count.
Str255 ArgumentText(const CommandLine& command_line, int n);

// Closes standard input and the console at the end of a run.
void CloseStandardFiles(TextFile& input, TextFile& console);

// Gives each of the standard handles 0, 1 and 2 that is closed a read-only
// /dev/null, so that no file of the run takes its number: a write to a
// closed standard output then fails instead of landing in a run's file.
void GuardStandardHandles();

// Routes SIGINT, SIGQUIT, SIGTERM, SIGHUP and processor faults to the
// failure report, and ignores SIGPIPE and SIGXFSZ.
void InstallFailureHandlers();

// Writes "Exception <kind> in module <program> at <location>." CR LF and the
// failure text (with a final "."), straight to standard output, after the
// console bytes held back (see HoldConsoleForFailureReport). It never waits
// for standard output longer than half a second in all: what a blocked
// output does not take by then is dropped. Async-signal-safe.
void WriteFailureReport(const char* kind, const char* text,
                        unsigned long location);

// The exit codes of a run. A run that has completed exits with
// kExitComplete, also when a termination signal ends it after its record is
// in.
inline constexpr int kExitComplete = 0;       // completed, or the usage text
inline constexpr int kExitFailureReport = 1;  // after the failure report
inline constexpr int kExitStopped = 2;        // every other end of its own

// WriteFailureReport, then ends the process with exit code 1, within a
// second whatever standard output does.
[[noreturn]] void FailureReport(const char* kind, const char* text,
                                unsigned long location);

// Makes the failure report first write the bytes that `console` holds back
// in its buffer (the banner, while the run does not yet know its inputs);
// nullptr when nothing is held back any more.
void HoldConsoleForFailureReport(const TextFile* console);

// Makes the failure report write nothing at all (true): standard output is
// one of the run's inputs.
void MuteFailureReport(bool mute);

// Marks the run as completed (its record is in): from then on a
// termination signal (SIGINT, SIGQUIT, SIGTERM, SIGHUP) ends the process at
// once with kExitComplete and writes nothing more.
void SetRunComplete(bool complete);

// Names a new file that the failure report takes away before it ends the
// process, so that a run ended by a signal or a fault leaves no half-made
// output behind: the slot to give to KeepOnFailure, or -1 when every slot
// is taken or the name is longer than PATH_MAX (it is then left alone).
int RemoveOnFailure(const char* path);

// Leaves the file of `slot` (from RemoveOnFailure) alone again: it has been
// put in its place, or taken away already. -1 does nothing.
void KeepOnFailure(int slot);

// Holds (true) or lets through (false) the termination signals on the
// calling thread; one that comes while they are held waits, and is handled
// when they are let through. Holds nest: each true is matched by a false,
// and the last false lets them through.
void HoldTerminationSignals(bool hold);

}  // namespace quill
