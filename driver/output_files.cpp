#include "driver/output_files.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "driver/open_refusal.h"
#include "platform/diagnostics.h"
#include "platform/file_id.h"
#include "platform/file_names.h"
#include "platform/process.h"
#include "platform/record_append.h"
#include "platform/staged_file.h"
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

// The directory a file of path `path` would be created in.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Why a file `name` that does not exist could not be created: its
// directory is missing, no directory, or may not be written, or the name
// is a symbolic link to no file, which the creation of the record never
// follows. 0 when it could.
int32_t CreationRefusal(FileSystem& files, std::string_view name) {
  const std::string path = ResolvePath(files, name);
  const std::string dir = DirectoryOf(path);
  FileStatus status;
  if (int32_t code = files.StatPath(dir, status); code != 0) return code;
  if (status.kind != FileKind::kDirectory) return ENOTDIR;
  if (int32_t code = files.Access(dir, false, true); code != 0) return code;
  int handle = -1;
  const int32_t code = files.Open(path, OpenMode::kUpdateNoLink, handle);
  if (handle >= 0) files.Close(handle);
  return code == ELOOP ? kRefusedDanglingLink : 0;
}

// Opens the statistics file for its record, creating it when it does not
// exist yet: a file that another run created meanwhile is taken as found,
// checked on its handle like an existing one.
int32_t OpenForRecord(RunState& state) {
  FileSystem& files = *state.io.files;
  int handle = -1;
  bool created = false;
  int32_t code =
      CreateForRecords(files, state.stat_file_name.view(), handle, created);
  if (code != 0) return code;
  if (!created) {
    FileId id;
    code = HandleFileId(files, handle, id);
    if (code == 0) {
      code = OutputRefusal(state, id, state.report_files, kRefusedReportFile);
    }
    if (code != 0) {
      files.Close(handle);
      return code;
    }
  }
  state.stat_handle = handle;
  state.stat_created = created;
  return 0;
}

// Appends the record to the statistics file, which is open.
int32_t AppendToOpenFile(RunState& state, std::string_view date_text) {
  return AppendStatRecord(*state.io.files, state.stat_handle, date_text,
                          state.counters, MarkComplete, &state.stat_given_back);
}

// Creates the statistics file, or opens the one another run created
// meanwhile, and appends the record; a file this run created is taken back
// when the record did not go in. Runs with the termination signals held.
int32_t CreateWithRecord(RunState& state, std::string_view date_text) {
  int32_t code = OpenForRecord(state);
  if (code == 0) code = AppendToOpenFile(state, date_text);
  if (code != 0 && state.stat_created) {
    RemoveIfStillNew(*state.io.files, state.stat_file_name.view(),
                     state.stat_handle);
  }
  return code;
}

}  // namespace

int32_t ReportNameRefusal(RunState& state, std::string_view name) {
  if (name.empty()) return 0;  // the console
  FileSystem& files = *state.io.files;
  if (IsOneOf(files, name, state.input_files)) return kRefusedInput;
  if (IsOneOf(files, name, state.history_files)) return kRefusedHistory;
  return WriteRefusal(files, ResolvePath(files, name));
}

bool NamesEarlierReport(RunState& state, std::string_view name) {
  FileSystem& files = *state.io.files;
  const std::string path = ResolvePath(files, name);
  for (const Str255& report : state.report_names) {
    if (!report.view().empty() && ResolvePath(files, report.view()) == path) {
      return true;
    }
  }
  return false;
}

namespace {

// Joins the file open as `handle`, of identity `id`, to the run's reports;
// the report of the last OUTFILE line (`last`), which a rename may take
// away, gets a handle of its own kept to the run's end: while the run
// still tells other files from its reports, no new file can take that
// identity. The earlier ones keep their names, and no descriptor each.
void KeepAsReport(RunState& state, int handle, const FileId& id, bool last) {
  state.report_files.push_back(id);
  int copy = -1;
  if (last && state.io.files->Duplicate(handle, copy) == 0) {
    state.report_holds.push_back(copy);
  }
}

// Writes the report `name`, open in state.report on a regular file of
// identity `id`, to a new file beside it; true when it is staged. Where no
// new file can be made there, a note says so and the report is written in
// place.
bool StageReport(RunState& state, std::string_view name, const FileId& id) {
  TextFile& report = state.report;
  const int handle =
      StageOutput(state, report, name, "report", state.report_stage);
  if (handle < 0) return false;
  KeepAsReport(state, report.handle, id, true);
  CloseTextFile(report);
  WriteIntoHandle(report, handle, name);
  FileId staged;
  if (HandleFileId(*state.io.files, handle, staged) == 0) {
    KeepAsReport(state, handle, staged, true);
  }
  return true;
}

}  // namespace

int32_t CreateReport(RunState& state, std::string_view name,
                     bool keep_until_complete) {
  FileSystem& files = *state.io.files;
  // A name that already means an input is refused before it is opened.
  if (IsOneOf(files, name, state.input_files)) return kRefusedInput;
  if (IsOneOf(files, name, state.history_files)) return kRefusedHistory;
  // Only a report that is there already is kept until the run completes.
  FileStatus before;
  const bool existed = !name.empty() &&
                       files.StatPath(ResolvePath(files, name), before) == 0 &&
                       before.kind == FileKind::kRegular;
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
  if (keep_until_complete && existed && StageReport(state, name, id)) {
    return 0;
  }
  EmptyOpenFile(report);
  if (report.state != FileState::kWriting) return state.io.pending_error;
  KeepAsReport(state, report.handle, id, keep_until_complete);
  return 0;
}

int StageOutput(RunState& state, const TextFile& file, std::string_view name,
                std::string_view what, StagedFile& stage) {
  FileSystem& files = *state.io.files;
  FileStatus status;
  if (files.StatHandle(file.handle, status) != 0 ||
      status.kind != FileKind::kRegular) {
    return -1;
  }
  int handle = -1;
  const int32_t code =
      StageBeside(files, ResolvePath(files, name), status, stage, handle);
  if (code == 0) return handle;
  Note note;
  const std::string path = NoteNameOf(files, name);
  BeginNote(note, path, 0);
  AddText(note, "no new file can be made beside it (");
  AddText(note, std::strerror(code));
  AddText(note, "); the ");
  AddText(note, what);
  AddText(note, " is written in its place");
  WriteNote(files, note);
  return -1;
}

std::vector<FileId> KeptFiles(const RunState& state) {
  std::vector<FileId> kept = state.input_files;
  kept.insert(kept.end(), state.history_files.begin(),
              state.history_files.end());
  return kept;
}

int32_t PutReportInPlace(RunState& state) {
  return PutInPlace(*state.io.files, state.report_stage, KeptFiles(state));
}

void DropUnfinishedReport(RunState& state) {
  DropStaged(*state.io.files, state.report_stage);
}

void LetReportsGo(RunState& state) {
  for (int handle : state.report_holds) state.io.files->Close(handle);
  state.report_holds.clear();
}

int32_t AcceptList(RunState& state, TextFile& file) {
  FileId id;
  if (int32_t code = HandleFileId(*state.io.files, file.handle, id);
      code != 0) {
    return code;
  }
  state.input_files.push_back(id);
  return 0;
}

void OpenHistory(RunState& state) {
  state.stat_to_create = false;
  state.stat_refusal = 0;
  if (!state.stat_file_configured || state.stat_file_cut) return;
  FileSystem& files = *state.io.files;
  std::string_view name = state.stat_file_name.view();
  if (name.empty()) return;
  if (IsOneOf(files, name, state.input_files)) {
    state.stat_refusal = kRefusedInput;
    return;
  }
  int handle = -1;
  int32_t code = OpenForRecords(files, name, handle);
  if (code == ENOENT) {
    state.stat_to_create = true;
    return;
  }
  FileId id;
  if (code == 0) code = HandleFileId(files, handle, id);
  if (code == 0 && IsAmong(id, state.input_files)) code = kRefusedInput;
  if (code != 0) {
    if (handle >= 0) files.Close(handle);
    state.stat_refusal = code;
    return;
  }
  state.stat_handle = handle;
  state.history_files.push_back(id);
}

int32_t OpenStatistics(RunState& state) {
  FileSystem& files = *state.io.files;
  std::string_view name = state.stat_file_name.view();
  // The record never goes into the configuration, a list or the report,
  // nor into a file whose name was cut.
  if (state.stat_file_cut) return kRefusedCut;
  if (state.stat_refusal != 0) return state.stat_refusal;
  if (IsOneOf(files, name, state.report_files)) return kRefusedReportFile;
  if (state.stat_to_create) return CreationRefusal(files, name);
  return 0;
}

void LockHistory(RunState& state) {
  if (state.stat_handle >= 0) state.io.files->Lock(state.stat_handle);
}

int32_t AppendRunRecord(RunState& state, std::string_view date_text) {
  if (state.stat_file_name.view().empty()) {
    // The empty name: the record goes to the console.
    WriteText(state.console,
              StatRecordText(MakeStatRecord(date_text, state.counters)).view());
    state.record_in = true;
    MarkComplete();
    return 0;
  }
  FileSystem& files = *state.io.files;
  // From the creation of a new file to its record or its removal no
  // termination signal ends the run: none leaves a file without a record.
  HoldTerminationSignals(true);
  int32_t code = state.stat_handle >= 0 ? AppendToOpenFile(state, date_text)
                                        : CreateWithRecord(state, date_text);
  if (code == kRecordFileGone) {
    // Another run took back the file it had created: once more, on the
    // file the name means now, or a new one.
    files.Close(state.stat_handle);
    state.stat_handle = -1;
    code = CreateWithRecord(state, date_text);
  }
  state.record_in = code == 0;
  HoldTerminationSignals(false);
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
