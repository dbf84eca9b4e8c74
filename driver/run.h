// One run of quill, from the banner to the exit code, and its stops.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/run_state.h"

namespace quill {

// Runs quill with the process's command line; returns the exit code.
int RunQuill(int argc, char** argv);

// Milliseconds from the clock reading `start_ms` to `now_ms`, both times of
// day; a run that passed midnight gets a day added.
int32_t ElapsedMs(int32_t start_ms, int32_t now_ms);

// Why a run stops early with a console line.
enum class StopKind {
  kUsage,            // " Usage: quill [config]"
  kCannotOpen,       // " Error! Unable to open " and the name
  kSysopListEnded,   // " Error! Unexpected end of SysopsList."
  kNotEnoughMemory,  // " Error! Not enough memory to order " and the name
};

// Passes the buffered bytes of the report and the statistics file on to
// their files, writes the console line of `kind` (kCannotOpen and
// kNotEnoughMemory show `name`) and ends the run with exit code 0. A
// kCannotOpen stop first clears the pending error left by the failed open, so
// its line is shown.
[[noreturn]] void FatalStop(RunState& state, StopKind kind,
                            std::string_view name = {});

}  // namespace quill
