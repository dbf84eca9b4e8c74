// Standard output and standard error are outputs of the run too: when
// either is one of its inputs (`quill >> old.pnt`), nothing is written into
// it, and the console's first bytes wait until the inputs are known.
#pragma once

#include "driver/run_state.h"

namespace quill {

// Holds back what the console is given (the banner) until ReleaseConsole,
// also for the failure report.
void HoldConsole(TextFile& console);

// Passes on what the console holds back and writes at once from then on.
void ReleaseConsole(TextFile& console);

// Refuses the standard outputs that are one of the run's inputs or
// statistics files, or, when `unknown_input` says an input's identity could
// not be learnt, that are regular files and so may be it: standard output's
// bytes are dropped (the failure report's too), standard error's notes
// muted. Releases the console otherwise. The first refused handle (1 or 2),
// or 0 when neither is.
int GuardStandardOutputs(RunState& state, bool unknown_input);

// The note for GuardStandardOutputs' `handle`: "quill: standard output: ..."
// (muted when standard error is refused too).
void NoteOutputIsInput(FileSystem& files, int handle);

}  // namespace quill
