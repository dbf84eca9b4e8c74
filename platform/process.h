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

// Opens /dev/null on each of the standard handles 0, 1 and 2 that is
// closed, so that no file of the run takes its number and the notes meant
// for standard error never land in a report or statistics file.
void OpenClosedStandardHandles();

// Closes standard input and the console, then ends with `exit_code`.
[[noreturn]] void StopProgram(int exit_code, TextFile& input,
                              TextFile& console);

// Routes SIGINT/SIGQUIT and processor faults to the failure report, and
// ignores SIGPIPE.
void InstallFailureHandlers();

// Writes "Exception <kind> in module <program> at <location>." CR LF and the
// failure text (with a final "."), straight to standard output, and ends the
// process with exit code 1. Async-signal-safe.
[[noreturn]] void FailureReport(const char* kind, const char* text,
                                unsigned long location);

}  // namespace quill
