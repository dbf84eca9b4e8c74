#include "driver/output_files.h"

#include <string>

#include "driver/open_refusal.h"
#include "platform/file_id.h"
#include "platform/file_names.h"
#include "platform/process.h"
#include "platform/record_append.h"
#include "report/stat_record.h"

namespace quill {
namespace {

// Why the file of `id` may not be an output: kRefusedInput when it is one
// of the run's inputs, `other` when it is one of `others`; 0 otherwise.
int32_t OutputRefusal(const RunState& state, const FileId& id,
                      const std::vector<FileId>& others, int32_t other) {
  if (IsAmong(id, state.input_files)) return kRefusedInput;
  if (IsAmong(id, others)) return other;
  return 0;
}

// The record is in: the run has completed.
void MarkComplete() { SetRunComplete(true); }

// Takes the name of the statistics file away again when it is still the
// empty file this run created: the lock is held, so no other run's record
// is on its way into it.
void RemoveIfStillNew(FileSystem& files, std::string_view name, int handle) {
  files.Lock(handle);
  FileStatus status;
  FileId named;
  if (files.StatHandle(handle, status) == 0 &&
      status.kind == FileKind::kRegular && status.size == 0 &&
      status.links > 0 && LearnFileId(files, name, named) == 0 &&
      SameFile(named, status.id)) {
    files.Unlink(ResolvePath(files, name));
  }
  files.Unlock(handle);
}

}  // namespace

int32_t CreateReport(RunState& state, std::string_view name) {
  FileSystem& files = *state.io.files;
  // A name that already means an input is refused before it is opened.
  if (IsOneOf(files, name, state.input_files)) return kRefusedInput;
  if (IsOneOf(files, name, state.history_files)) return kRefusedHistory;
  TextFile& report = state.report;
  OpenForWriting(report, name);
  if (report.state != FileState::kWriting) return state.io.pending_error;
  if (name.empty()) return 0;  // the console
  FileId id;
  int32_t refusal = HandleFileId(files, report.handle, id);
  if (refusal == 0) {
    refusal = OutputRefusal(state, id, state.history_files, kRefusedHistory);
  }
  if (refusal != 0) {
    CloseTextFile(report);
    return refusal;
  }
  EmptyOpenFile(report);
  if (report.state != FileState::kWriting) return state.io.pending_error;
  state.report_files.push_back(id);
  return 0;
}

int32_t AcceptList(RunState& state, TextFile& file) {
  FileId id;
  if (int32_t code = HandleFileId(*state.io.files, file.handle, id);
      code != 0) {
    return code;
  }
  if (IsAmong(id, state.report_files)) return kRefusedReport;
  state.input_files.push_back(id);
  return 0;
}

int32_t OpenStatistics(RunState& state) {
  FileSystem& files = *state.io.files;
  std::string_view name = state.stat_file_name.view();
  // The record never goes into the configuration, a list or the report,
  // nor into a file whose name was cut.
  if (state.stat_file_cut) return kRefusedCut;
  if (IsOneOf(files, name, state.input_files)) return kRefusedInput;
  if (IsOneOf(files, name, state.report_files)) return kRefusedReportFile;
  if (name.empty()) return 0;
  int handle = -1;
  bool created = true;
  int32_t code = OpenByName(files, name, OpenMode::kCreateNew, handle);
  if (code == EEXIST) {
    created = false;
    code = OpenForRecords(files, name, handle);
  }
  if (code != 0) return code;
  FileId id;
  code = HandleFileId(files, handle, id);
  if (code == 0) {
    code = OutputRefusal(state, id, state.report_files, kRefusedReportFile);
  }
  if (code != 0) {
    files.Close(handle);
    return code;
  }
  state.stat_handle = handle;
  state.stat_created = created;
  return 0;
}

int32_t AppendRunRecord(RunState& state, std::string_view date_text) {
  if (state.stat_handle < 0) {
    // The empty name: the record goes to the console.
    WriteText(state.console,
              StatRecordText(MakeStatRecord(date_text, state.counters)).view());
    state.record_in = true;
    MarkComplete();
    return 0;
  }
  FileSystem& files = *state.io.files;
  int32_t code = AppendStatRecord(files, state.stat_handle, date_text,
                                  state.counters, MarkComplete);
  if (code == kRecordFileGone) {
    // Another run took back the file it had created: once more, on the
    // file the name means now.
    files.Close(state.stat_handle);
    state.stat_handle = -1;
    code = OpenStatistics(state);
    if (code == 0) {
      code = AppendStatRecord(files, state.stat_handle, date_text,
                              state.counters, MarkComplete);
    }
  }
  state.record_in = code == 0;
  return code;
}

void CloseStatistics(RunState& state) {
  if (state.stat_handle < 0) return;
  FileSystem& files = *state.io.files;
  if (state.stat_created && !state.record_in) {
    RemoveIfStillNew(files, state.stat_file_name.view(), state.stat_handle);
  }
  files.Close(state.stat_handle);
  state.stat_handle = -1;
}

}  // namespace quill
