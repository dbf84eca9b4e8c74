// One run of quill, from the banner to the exit code, and its stops.
#pragma once

#include <cstdint>

#include "platform/file_system.h"
#include "platform/process.h"

namespace quill {

// Runs quill with the process's command line on the file system `files`;
// returns the exit code. Every stop comes back here as a value; only the
// failure report of a signal ends the process on the spot.
int RunQuill(FileSystem& files, int argc, char** argv);

// Milliseconds from the clock reading `start_ms` to `now_ms`, both times of
// day; a run that passed midnight gets a day added.
int32_t ElapsedMs(int32_t start_ms, int32_t now_ms);

}  // namespace quill
