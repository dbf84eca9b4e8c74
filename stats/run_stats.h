// The whole run of quill-stats: command line, reading, output.
#pragma once

#include "platform/file_system.h"

namespace quill {

// Runs quill-stats with `argv` (argv[0] the program's name) on the file
// system `files`: the table, the CSV, help and version go to its standard
// output, every message to its standard error. Returns the exit code: 0
// done (lines may have been skipped), 1 a file that cannot be read or
// written, 2 a bad command line.
int RunStats(FileSystem& files, int argc, const char* const* argv);

}  // namespace quill
