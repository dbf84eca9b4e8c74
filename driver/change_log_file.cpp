#include "driver/change_log_file.h"

#include <cerrno>
#include <string_view>
#include <vector>

#include "driver/open_refusal.h"
#include "platform/file_id.h"
#include "platform/file_names.h"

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
  EmptyOpenFile(log);
  if (log.state != FileState::kWriting) return state.io.pending_error;
  state.change_log_open = true;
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

void AbandonChangeLog(RunState& state) {
  if (!state.change_log_open) return;
  state.change_log_open = false;
  TextFile& log = state.change_log;
  FlushTextFile(log);
  // A FIFO or a device keeps what it was given.
  state.io.files->Truncate(log.handle, 0);
  CloseTextFile(log);
}

}  // namespace quill
