// The process: its arguments, its stop, and the failure report written for
// an interruption, a processor fault or a bad file stamp.
#pragma once

#include <string_view>

#include "platform/fixed_str.h"
#include "platform/text_file.h"

namespace quill {

// Remembers the command line; argv[0] names the program module.
void SetArguments(int argc, char** argv);
// Number of arguments after the program name.
int ArgumentCount();
// The n-th argument (from 1), cut to 255 bytes; empty beyond the count.
Str255 ArgumentText(int n);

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
// failure text (with a final "."), straight to standard output.
// Async-signal-safe.
void WriteFailureReport(const char* kind, const char* text,
                        unsigned long location);

// WriteFailureReport, then ends the process at once with exit code 1.
[[noreturn]] void FailureReport(const char* kind, const char* text,
                                unsigned long location);

}  // namespace quill
