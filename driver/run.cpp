#include "driver/run.h"

#include <clocale>
#include <cstdint>
#include <memory>
#include <string_view>

#include "compare/merge.h"
#include "compare/node_header.h"
#include "driver/config.h"
#include "driver/console_texts.h"
#include "driver/open_refusal.h"
#include "driver/same_file.h"
#include "platform/dates.h"
#include "platform/diagnostics.h"
#include "platform/process.h"
#include "platform/text_file.h"
#include "report/report_head.h"
#include "report/report_texts.h"
#include "report/seen_names.h"
#include "report/statistics.h"
#include "report/totals.h"

namespace quill {

namespace {

constexpr int32_t kDayMs = 24 * 60 * 60 * 1000;

// Passes on what the report and the statistics file still hold in their
// buffers, so that a stop loses nothing already written.
void FlushOutputFiles(RunState& state) {
  FlushTextFile(state.report);
  FlushTextFile(state.stat_file);
}

// Ends the run with exit code 0 after the console line `text`.
[[noreturn]] void StopWithLine(RunState& state, std::string_view text,
                               std::string_view name = {}) {
  FlushOutputFiles(state);
  WriteText(state.console, text);
  WriteText(state.console, name);
  WriteLineEnd(state.console);
  StopProgram(0, state.input, state.console);
}

// The banner: an empty line, the program's name and version, an empty line.
void WriteBanner(TextFile& console) {
  WriteLineEnd(console);
  WriteText(console, kProgramBanner);
  WriteLineEnd(console);
  WriteLineEnd(console);
}

bool IsHelpRequest(std::string_view argument) {
  return argument == "/?" || argument == "?" || argument == "-?";
}

bool IsUnixHelpRequest(std::string_view argument) {
  return argument == "--help" || argument == "-h";
}

bool IsVersionRequest(std::string_view argument) {
  return argument == "--version" || argument == "-V";
}

// The configuration lacks `keyword`: says on standard error which line
// held its text without being taken for it, if one did (`line` above 0).
void NoteUntakenKeyword(const Str255& config_name, std::string_view keyword,
                        int32_t line) {
  if (line <= 0) return;
  Note note;
  BeginNote(note, config_name.view(), line);
  AddText(note, keyword);
  AddText(note,
          " without a space after it is not taken as the keyword; the line "
          "is ignored");
  WriteNote(note);
}

// Stops when the configuration lacked one of the keywords a run needs;
// `config_name` is the configuration file's name as typed.
void StopOnMissingKeyword(RunState& state, const Str255& config_name) {
  Keyword missing = Keyword::kNone;
  int32_t untaken = 0;
  if (!state.old_list_seen) {
    missing = Keyword::kOldList;
    untaken = state.old_list_untaken;
  } else if (!state.new_list_seen) {
    missing = Keyword::kNewList;
    untaken = state.new_list_untaken;
  } else if (!state.report_file_seen) {
    missing = Keyword::kReportFile;
    untaken = state.report_file_untaken;
  }
  if (missing == Keyword::kNone) return;
  std::string_view keyword = KeywordText(missing);
  keyword.remove_suffix(1);  // the matched text's trailing space
  NoteUntakenKeyword(config_name, keyword, untaken);
  Str255 line = MakeStr(kMissing);
  Append(line, keyword);
  Append(line, kMissingIn);
  Append(line, config_name.view());
  StopWithLine(state, line.view());
}

void WriteHead(RunState& state) {
  HeadInput input;
  input.old_path = state.old_list_path.view();
  input.new_path = state.new_list_path.view();
  input.old_name = state.old_list_name.view();
  input.new_name = state.new_list_name.view();
  switch (WriteReportHead(input, state.formats, state.report, state.console)) {
    case HeadEnd::kWritten:
      break;
    case HeadEnd::kBadDate:
      FailureReport("EConvertError", "Invalid argument to date encode", 0);
    case HeadEnd::kBadTime:
      FailureReport("EConvertError", "Invalid argument to time encode", 0);
  }
}

// Appends to an existing statistics file that may be written, else creates
// it; stops when neither works.
void OpenStatFile(RunState& state) {
  if (!state.stat_file_configured) return;
  std::string_view name = state.stat_file_name.view();
  // The record never goes into the configuration or a list.
  if (IsOneOf(name, state.input_files)) {
    NoteRefusal(name, FileRole::kStatistics, kRefusedInput);
    FatalStop(state, StopKind::kCannotOpen, name);
  }
  if (CanOpenFile(name)) {
    OpenForAppending(state.stat_file, name);
  } else {
    CreateForWriting(state.stat_file, name);
  }
  if (state.stat_file.state != FileState::kWriting) {
    NoteRefusal(name, FileRole::kStatistics, PendingIoError());
    FatalStop(state, StopKind::kCannotOpen, name);
  }
}

void Compare(RunState& state) {
  SysopLookup sysop;
  if (state.sysop_list_configured) sysop.list = &state.sysop_list;
  CompareResult result =
      CompareLists(state.old_list, state.new_list, state.report, sysop);
  switch (result.end) {
    case CompareEnd::kComplete:
      break;
    case CompareEnd::kSysopEndedLong:
      FatalStop(state, StopKind::kSysopListEnded);
    case CompareEnd::kSysopEndedShort:
      FlushOutputFiles(state);
      WriteText(state.console, kSysopListEndedShort);
      StopProgram(0, state.input, state.console);
  }
  state.counters.new_count = result.counts.new_count;
  state.counters.deleted_count = result.counts.deleted_count;
  state.counters.changed_count = result.counts.changed_count;
}

// Counts one list again from its first line; stops when it cannot be
// opened again.
ListCounts CountList(RunState& state, TextFile& list, const Str255& path,
                     SeenNames& seen) {
  ListCounts counts = CountPointlist(list, state.not_point_names, seen);
  if (!counts.opened) {
    NoteRefusal(path.view(), FileRole::kList, PendingIoError());
    FatalStop(state, StopKind::kCannotOpen, path.view());
  }
  return counts;
}

void CountLists(RunState& state) {
  auto seen = std::make_unique<SeenNames>();
  ListCounts old_counts =
      CountList(state, state.old_list, state.old_list_path, *seen);
  ListCounts new_counts =
      CountList(state, state.new_list, state.new_list_path, *seen);
  CloseTextFile(state.old_list);
  CloseTextFile(state.new_list);
  state.counters.nodes_old = old_counts.nodes;
  state.counters.nodes_new = new_counts.nodes;
  state.counters.points_old = old_counts.points;
  state.counters.points_new = new_counts.points;
  state.counters.real_points_old = old_counts.real_points;
  state.counters.real_points_new = new_counts.real_points;
}

// Remembers the configured name of the first output file whose write
// failed; once an error is pending no later write is carried out, so at
// most one file can fail between two of these checks, short of closing.
void NoteWriteFailure(RunState& state, Str255& failed) {
  if (!failed.empty()) return;
  if (state.report.write_failed) {
    failed = state.report.name;
  } else if (state.stat_file_configured && state.stat_file.write_failed) {
    failed = state.stat_file_name;
  }
}

// " Error! Unable to write " and the name, shown even though the failure
// left an error pending.
void WriteUnwritten(RunState& state, const Str255& failed) {
  SetPendingIoError(0);
  WriteText(state.console, kUnableToWrite);
  WriteText(state.console, failed.view());
  WriteLineEnd(state.console);
}

// "Complete [", the elapsed seconds, " sec]." and the farewell lines.
void WriteElapsed(RunState& state) {
  WriteText(state.console, kCompleteOpen);
  int32_t elapsed_ms = ElapsedMs(state.run_start_ms, TimeOfDayMs());
  WriteFixed(state.console, elapsed_ms / 1000.0, 5, 3);
  WriteText(state.console, kCompleteClose);
  WriteLineEnd(state.console);
  WriteLineEnd(state.console);
  WriteText(state.console, kGoodbye);
  WriteLineEnd(state.console);
}

}  // namespace

int32_t ElapsedMs(int32_t start_ms, int32_t now_ms) {
  int32_t elapsed_ms = now_ms - start_ms;
  return elapsed_ms < 0 ? elapsed_ms + kDayMs : elapsed_ms;
}

void FatalStop(RunState& state, StopKind kind, std::string_view name) {
  switch (kind) {
    case StopKind::kUsage:
      StopWithLine(state, kUsageLine);
    case StopKind::kCannotOpen:
      SetPendingIoError(0);
      StopWithLine(state, kUnableToOpen, name);
    case StopKind::kSysopListEnded:
      StopWithLine(state, kSysopListEndedLong);
  }
  StopWithLine(state, {});
}

int RunQuill(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  static std::unique_ptr<RunState> run = std::make_unique<RunState>();
  RunState& state = *run;
  state.formats = NationalFormatsFromLocale();
  OpenClosedStandardHandles();
  InstallFailureHandlers();
  SetArguments(argc, argv);
  OpenForReading(state.input, "");
  CreateForWriting(state.console, "");

  if (ArgumentCount() == 1 && IsVersionRequest(ArgumentText(1).view())) {
    WriteText(state.console, kVersionText);
    StopProgram(0, state.input, state.console);
  }

  state.run_start_ms = TimeOfDayMs();
  WriteBanner(state.console);

  if (ArgumentCount() > 1) FatalStop(state, StopKind::kUsage);
  if (ArgumentCount() == 1 && IsHelpRequest(ArgumentText(1).view())) {
    FatalStop(state, StopKind::kUsage);
  }
  if (ArgumentCount() == 1 && IsUnixHelpRequest(ArgumentText(1).view())) {
    WriteText(state.console, kUsageLine);
    WriteLineEnd(state.console);
    WriteText(state.console, kManPageLine);
    WriteLineEnd(state.console);
    StopProgram(0, state.input, state.console);
  }

  state.stat_file_configured = false;
  state.sysop_list_configured = false;
  Assign(state.work_line, kDefaultConfigName);
  if (ArgumentCount() == 1) state.work_line = ArgumentText(1);
  const Str255 config_name = state.work_line;
  int32_t refusal = OpenRefusal(config_name.view());
  if (refusal == 0) {
    OpenForReading(state.config, config_name.view());
    refusal = PendingIoError();
  }
  if (state.config.state != FileState::kReading) {
    NoteRefusal(config_name.view(), FileRole::kConfig, refusal);
    FatalStop(state, StopKind::kCannotOpen, config_name.view());
  }

  ConfigResult config = ReadConfiguration(state);
  if (config.end == ConfigEnd::kCannotOpen) {
    NoteRefusal(config.name.view(), config.role, config.reason);
    FatalStop(state, StopKind::kCannotOpen, config.name.view());
  }
  CloseTextFile(state.config);
  StopOnMissingKeyword(state, config_name);

  WriteText(state.console, kPleaseWait);
  Str255 failed;  // the first output file that could not be written
  WriteHead(state);
  NoteWriteFailure(state, failed);
  OpenStatFile(state);
  Compare(state);
  NoteWriteFailure(state, failed);
  CountLists(state);
  WriteStatistics(
      state.report, state.stat_file_configured ? &state.stat_file : nullptr,
      DateText(CurrentDateTime(), state.formats).view(), state.counters);
  NoteWriteFailure(state, failed);

  if (state.stat_file_configured) CloseTextFile(state.stat_file);
  NoteWriteFailure(state, failed);
  CloseTextFile(state.report);
  NoteWriteFailure(state, failed);
  if (state.sysop_list_configured) CloseTextFile(state.sysop_list);
  if (failed.empty()) {
    WriteElapsed(state);
  } else {
    WriteUnwritten(state, failed);
  }
  StopProgram(0, state.input, state.console);
}

}  // namespace quill
