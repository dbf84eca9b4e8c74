#include "driver/change_log_file.h"

#include <cerrno>
#include <string_view>
#include <vector>

#include "driver/open_refusal.h"
#include "driver/output_files.h"
#include "platform/file_id.h"
#include "platform/file_names.h"
#include "platform/staged_file.h"

namespace quill {
namespace {

// The statistics files the log may never be: those of the configuration,
// and the one this run opened.
std::vector<FileId> HistoryFiles(RunState& state) {
  std::vector<FileId> history = state.history_files;
  FileId id;
  if (state.stat_handle >= 0 &&
      HandleFileId(*state.io.files, state.stat_handle, id) == 0) {
    history.push_back(id);
  }
  return history;
}

// Why the file of `id` may not take the log; 0 when it may.
int32_t LogRefusal(const RunState& state, const std::vector<FileId>& history,
                   const FileId& id) {
  if (IsAmong(id, state.input_files)) return kRefusedInput;
  if (IsAmong(id, history)) return kRefusedHistoryAsLog;
  if (IsAmong(id, state.report_files)) return kRefusedReportAsLog;
  return 0;
}

}  // namespace

int32_t OpenChangeLog(RunState& state) {
  FileSystem& files = *state.io.files;
  const std::string_view name = state.change_log_name.view();
  if (name.empty()) return ENOENT;
  const std::vector<FileId> history = HistoryFiles(state);
  // A name that already means a protected file is refused before it is
  // opened.
  if (IsOneOf(files, name, state.input_files)) return kRefusedInput;
  if (IsOneOf(files, name, history)) return kRefusedHistoryAsLog;
  if (IsOneOf(files, name, state.report_files)) return kRefusedReportAsLog;
  // A statistics file still to be made is known by its name alone.
  if (state.stat_to_create &&
      ResolvePath(files, name) ==
          ResolvePath(files, state.stat_file_name.view())) {
    return kRefusedHistoryAsLog;
  }
  // Only a log that is there already is kept until the run completes.
  FileStatus before;
  const bool existed = files.StatPath(ResolvePath(files, name), before) == 0 &&
                       before.kind == FileKind::kRegular;
  TextFile& log = state.change_log;
  OpenForWriting(log, name);
  if (log.state != FileState::kWriting) return state.io.pending_error;
  FileId id;
  int32_t refusal = HandleFileId(files, log.handle, id);
  if (refusal == 0) refusal = LogRefusal(state, history, id);
  if (refusal != 0) {
    CloseTextFile(log);
    return refusal;
  }
  state.change_log_open = true;
  // An existing log stays as it was until this run's is put in its place;
  // where no new file can be made beside it, it is written in place.
  if (existed) {
    const int handle =
        StageOutput(state, log, name, "change log", state.change_log_stage);
    if (handle >= 0) {
      CloseTextFile(log);
      WriteIntoHandle(log, handle, name);
      return 0;
    }
  }
  EmptyOpenFile(log);
  if (log.state != FileState::kWriting) {
    state.change_log_open = false;
    return state.io.pending_error;
  }
  return 0;
}

int32_t FinishChangeLog(RunState& state) {
  TextFile& log = state.change_log;
  // A log whose bytes did not all go out stays open, for the run's end to
  // abandon.
  FlushTextFile(log);
  if (!log.write_failed) {
    state.change_log_open = false;
    CloseTextFile(log);
  }
  if (!log.write_failed) return 0;
  return log.failure != 0 ? log.failure : EIO;
}

int32_t PutChangeLogInPlace(RunState& state) {
  return PutInPlace(*state.io.files, state.change_log_stage, KeptFiles(state));
}

void AbandonChangeLog(RunState& state) {
  // A staged log goes and the old one stays as it was; a log written in
  // place is taken back.
  const bool staged = !state.change_log_stage.new_path.empty();
  DropStaged(*state.io.files, state.change_log_stage);
  if (!state.change_log_open) return;
  state.change_log_open = false;
  TextFile& log = state.change_log;
  if (!staged) {
    FlushTextFile(log);
    // A FIFO or a device keeps what it was given.
    state.io.files->Truncate(log.handle, 0);
  }
  CloseTextFile(log);
}

}  // namespace quill
