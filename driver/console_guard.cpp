#include "driver/console_guard.h"

#include "platform/diagnostics.h"
#include "platform/file_id.h"
#include "platform/process.h"

namespace quill {
namespace {

// Whether standard handle `handle` must not be written: it is one of the
// run's inputs or statistics files, or may be one.
bool IsRefused(const RunState& state, int handle, bool unknown_input) {
  FileStatus status;
  // A handle without a status has no file to protect.
  if (state.io.files->StatHandle(handle, status) != 0) return false;
  if (IsAmong(status.id, state.input_files) ||
      IsAmong(status.id, state.history_files)) {
    return true;
  }
  return unknown_input && status.kind == FileKind::kRegular;
}

}  // namespace

void HoldConsole(TextFile& console) {
  console.pass_on = false;
  HoldConsoleForFailureReport(&console);
}

void ReleaseConsole(TextFile& console) {
  HoldConsoleForFailureReport(nullptr);
  console.pass_on = true;
  FlushTextFile(console);
}

int GuardStandardOutputs(RunState& state, bool unknown_input) {
  const bool output = IsRefused(state, kStandardOutput, unknown_input);
  const bool errors = IsRefused(state, kStandardError, unknown_input);
  if (errors) MuteNotes(true);
  if (output) {
    MuteFailureReport(true);
    HoldConsoleForFailureReport(nullptr);
    state.console.discard = true;
    state.console.fill = 0;
  } else {
    ReleaseConsole(state.console);
  }
  return output ? kStandardOutput : errors ? kStandardError : 0;
}

void NoteOutputIsInput(FileSystem& files, int handle) {
  WriteNote(files,
            handle == kStandardOutput ? "standard output" : "standard error", 0,
            "one of the files this run reads or keeps its statistics in; "
            "quill writes nothing into it");
}

}  // namespace quill
