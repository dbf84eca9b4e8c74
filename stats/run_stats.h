// The whole run of quill-stats: command line, reading, output.
#pragma once

#include <cstdio>

namespace quill {

// Runs quill-stats with `argv` (argv[0] the program's name), writing the
// table, the CSV, help and version to `out` and every message to `err`.
// Returns the exit code: 0 done (lines may have been skipped), 1 a file
// that cannot be read or written, 2 a bad command line.
int RunStats(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace quill
