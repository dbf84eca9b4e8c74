#include "driver/run.h"

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "compare/merge.h"
#include "compare/node_header.h"
#include "compare/ranged_compare.h"
#include "count/count_pass.h"
#include "driver/any_order.h"
#include "driver/change_log_file.h"
#include "driver/config.h"
#include "driver/console_guard.h"
#include "driver/console_texts.h"
#include "driver/edition_notes.h"
#include "driver/open_refusal.h"
#include "driver/output_files.h"
#include "driver/run_state.h"
#include "platform/dates.h"
#include "platform/diagnostics.h"
#include "platform/environment_locale.h"
#include "platform/file_id.h"
#include "platform/file_names.h"
#include "platform/file_stamp.h"
#include "platform/process.h"
#include "platform/record_append.h"
#include "platform/text_file.h"
#include "platform/worker.h"
#include "report/change_log.h"
#include "report/report_head.h"
#include "report/report_texts.h"
#include "report/stat_record.h"
#include "report/totals.h"

namespace quill {

namespace {

constexpr int32_t kDayMs = 24 * 60 * 60 * 1000;

// The exit code of a step that ended the run; empty while the run goes on.
using Stop = std::optional<int>;

// Why a run stops early with a console line.
enum class StopKind {
  kUsage,             // " Usage: quill [config]", asked for
  kTooManyArguments,  // the usage line, for more than one argument
  kHelp,              // the usage line, then what quill does and takes
  kCannotOpen,        // " Error! Unable to open " and the name
  kCannotRead,        // " Error! Unable to read " and the name
  kSysopListEnded,    // " Error! Unexpected end of SysopsList."
  kSysopListShort,    // the same without the space and the line end
  kNotEnoughMemory,   // " Error! Not enough memory to order " and the name
  kCannotWrite,       // " Error! Unable to write " and the name
  kMissingKeyword,    // " Error! Missing ", the keyword, " in ", the file
  kNoMemoryToRead,    // " Error! Not enough memory to read " and the name
  kNoMemoryToCount,   // " Error! Not enough memory to count " and the name
  kNoMemoryToRun,     // " Error! Not enough memory to run " and the name
};

// Ends the run early: passes on what the report holds in its buffer, so that
// a stop loses nothing already written, then shows `text` and `name` on the
// console, also while an error is pending, with a line end when
// `line_end` says so. Gives the exit code 2.
int ShowStop(RunState& state, std::string_view text, std::string_view name,
             bool line_end = true) {
  FlushTextFile(state.report);
  state.io.pending_error = 0;
  WriteText(state.console, text);
  WriteText(state.console, name);
  if (line_end) WriteLineEnd(state.console);
  return kExitStopped;
}

// Ends the run early with the console line of `kind` (kCannotOpen,
// kCannotRead, kCannotWrite and kNotEnoughMemory show `name`;
// kMissingKeyword shows the keyword `name` and the configuration
// `config_name`). The usage text and the help asked for end with exit code
// 0, every other stop with 2.
int StopRun(RunState& state, StopKind kind, std::string_view name = {},
            std::string_view config_name = {}) {
  switch (kind) {
    case StopKind::kUsage:
      ShowStop(state, kUsageLine, {});
      return kExitComplete;
    case StopKind::kTooManyArguments:
      return ShowStop(state, kUsageLine, {});
    case StopKind::kHelp:
      ShowStop(state, kUsageLine, {});
      for (std::string_view line : kHelpLines) ShowStop(state, line, {});
      return kExitComplete;
    case StopKind::kCannotOpen:
      return ShowStop(state, kUnableToOpen, name);
    case StopKind::kCannotRead:
      return ShowStop(state, kUnableToRead, name);
    case StopKind::kSysopListEnded:
      return ShowStop(state, kSysopListEndedLong, {});
    case StopKind::kSysopListShort:
      return ShowStop(state, kSysopListEndedShort, {}, false);
    case StopKind::kNotEnoughMemory:
      return ShowStop(state, kNotEnoughMemory, name);
    case StopKind::kCannotWrite:
      return ShowStop(state, kUnableToWrite, name);
    case StopKind::kMissingKeyword: {
      Str255 line = MakeStr(kMissing);
      Append(line, name);
      Append(line, kMissingIn);
      Append(line, config_name);
      return ShowStop(state, line.view(), {});
    }
    case StopKind::kNoMemoryToRead:
      return ShowStop(state, kNotEnoughMemoryToRead, name);
    case StopKind::kNoMemoryToCount:
      return ShowStop(state, kNotEnoughMemoryToCount, name);
    case StopKind::kNoMemoryToRun:
      return ShowStop(state, kNotEnoughMemoryToRun, name);
  }
  return kExitStopped;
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

// Says on standard error why a read of `file` failed, in the system's words.
void NoteReadFailure(const TextFile& file) {
  WriteNote(*file.io->files, NoteName(file), 0,
            std::strerror(file.failure != 0 ? file.failure : EIO));
}

// Stops when the configuration lacked one of the keywords a run needs;
// `config_name` is the configuration file's name as typed.
Stop StopOnMissingKeyword(RunState& state, const Str255& config_name) {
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
  if (missing == Keyword::kNone) return {};
  std::string_view keyword = KeywordText(missing);
  keyword.remove_suffix(1);  // the matched text's trailing space
  // The configuration lacks `keyword`: which line held its text without
  // being taken for it, if one did.
  if (untaken > 0) {
    NoteUntakenKeyword(*state.io.files, NoteName(state.config), untaken,
                       keyword);
  }
  return StopRun(state, StopKind::kMissingKeyword, keyword, config_name.view());
}

// Says, for a configuration name that begins with '-' and names no file
// quill can open, that it is no option either: a mistyped option is
// otherwise told only as a file that cannot be opened.
void NoteUnknownOption(FileSystem& files, std::string_view config_name) {
  if (config_name.empty() || config_name.front() != '-') return;
  WriteNote(files, config_name, 0,
            "no option of quill either; quill --help lists what quill takes");
}

// Opens and reads the configuration; stops when it cannot be opened or
// read, or at the first of its files that cannot be opened.
Stop Configure(RunState& state, const Str255& config_name) {
  int32_t refusal = OpenRefusal(state.io, config_name.view());
  if (refusal == 0) {
    OpenForReading(state.config, config_name.view());
    refusal = state.io.pending_error;
  }
  if (state.config.state != FileState::kReading) {
    NoteRefusal(*state.io.files, config_name.view(), FileRole::kConfig,
                refusal);
    NoteUnknownOption(*state.io.files, config_name.view());
    return StopRun(state, StopKind::kCannotOpen, config_name.view());
  }
  ConfigResult config = ReadConfiguration(state);
  switch (config.end) {
    case ConfigEnd::kDone:
      break;
    case ConfigEnd::kCannotOpen:
      NoteRefusal(*state.io.files, config.name.view(), config.role,
                  config.reason);
      return StopRun(state, StopKind::kCannotOpen, config.name.view());
    case ConfigEnd::kTooLong:
      NoteRefusal(*state.io.files, config.name.view(), FileRole::kList,
                  kRefusedCut);
      return StopRun(state, StopKind::kCannotOpen, config.name.view());
    case ConfigEnd::kCannotRead:
      NoteReadFailure(state.config);
      return StopRun(state, StopKind::kCannotRead, config_name.view());
    case ConfigEnd::kTooLarge:
      WriteNote(*state.io.files, NoteName(state.config), 0,
                "larger than quill holds in memory (16 MiB, or 24 MiB with "
                "4 bytes for each line)");
      return StopRun(state, StopKind::kCannotOpen, config_name.view());
    case ConfigEnd::kNoMemory:
      WriteNote(*state.io.files, NoteName(state.config), 0,
                "the system refused the memory to hold it");
      return StopRun(state, StopKind::kNoMemoryToRead, config_name.view());
    case ConfigEnd::kOutputIsInput:
      NoteOutputIsInput(*state.io.files, config.reason);
      return kExitStopped;
  }
  CloseTextFile(state.config);
  return StopOnMissingKeyword(state, config_name);
}

// "Error <code> opening the file" on the console for a list whose stamp
// could not be taken, and the system's words on standard error.
void NoteStampFailure(RunState& state, std::string_view path, int32_t error) {
  WriteText(state.console, kStampErrorPrefix);
  WriteInteger(state.console, error);
  WriteText(state.console, kStampErrorSuffix);
  WriteLineEnd(state.console);
  WriteNote(*state.io.files, NoteNameOf(*state.io.files, path), 0,
            std::strerror(error));
}

// Writes the report head; a bad file stamp gives the failure report.
Stop WriteHead(RunState& state) {
  HeadInput input;
  input.old_path = state.old_list_path.view();
  input.new_path = state.new_list_path.view();
  input.old_name = state.old_list_name.view();
  input.new_name = state.new_list_name.view();
  const HeadResult head = WriteReportHead(input, state.formats, state.report);
  state.old_list_date = head.dates[0];
  state.new_list_date = head.dates[1];
  const std::string_view paths[] = {input.old_path, input.new_path};
  for (int i = 0; i < 2; ++i) {
    if (head.stamp_error[i] != 0) {
      NoteStampFailure(state, paths[i], head.stamp_error[i]);
    }
  }
  switch (head.end) {
    case HeadEnd::kWritten:
      return {};
    case HeadEnd::kBadDate:
      WriteFailureReport("EConvertError", "Invalid argument to date encode", 0);
      return kExitFailureReport;
    case HeadEnd::kBadTime:
      WriteFailureReport("EConvertError", "Invalid argument to time encode", 0);
      return kExitFailureReport;
  }
  return {};
}

// Opens the statistics file for appending its record, creating it when it
// does not exist; stops when it cannot be opened or may not take the
// record. The empty name sends the record to the console.
Stop OpenStatFile(RunState& state) {
  if (!state.stat_file_configured) return {};
  if (int32_t refusal = OpenStatistics(state); refusal != 0) {
    std::string_view name = state.stat_file_name.view();
    NoteRefusal(*state.io.files, name, FileRole::kStatistics, refusal);
    return StopRun(state, StopKind::kCannotOpen, name);
  }
  return {};
}

// Opens the change log; stops when it cannot be opened or may not take the
// log.
Stop OpenLog(RunState& state) {
  if (!state.change_log_configured) return {};
  if (int32_t refusal = OpenChangeLog(state); refusal != 0) {
    std::string_view name = state.change_log_name.view();
    NoteRefusal(*state.io.files, name, FileRole::kChangeLog, refusal);
    return StopRun(state, StopKind::kCannotOpen, name);
  }
  return {};
}

// The sink of the comparison's entries that writes them to the change log.
void TakeLogEntry(void* log, const ReportEntry& entry) {
  WriteLogEntry(*static_cast<TextFile*>(log), entry);
}

// " Error! Unable to write " and the name of the file that failed; standard
// error says why, in the system's words (`code`).
int StopUnwritten(RunState& state, std::string_view name, int32_t code) {
  WriteNote(*state.io.files, NoteNameOf(*state.io.files, name), 0,
            std::strerror(code != 0 ? code : EIO));
  return StopRun(state, StopKind::kCannotWrite, name);
}

// " Error! Unable to write " and `name` when the new report or change log
// could not be put in the old one's place; standard error says why.
int StopNotInPlace(RunState& state, std::string_view name, int32_t code) {
  if (code != kStagedPlaceKept) return StopUnwritten(state, name, code);
  WriteNote(*state.io.files, NoteNameOf(*state.io.files, name), 0,
            "now one of the files this run reads or keeps its statistics in; "
            "the new file is not put in its place");
  return StopRun(state, StopKind::kCannotWrite, name);
}

// Ends the change log with the run object, every byte of it written; stops
// when it could not be written.
Stop FinishLog(RunState& state) {
  if (!state.change_log_open) return {};
  WriteLogRun(state.change_log,
              {state.old_list_name.view(), state.old_list_date.view()},
              {state.new_list_name.view(), state.new_list_date.view()},
              state.counters);
  if (int32_t code = FinishChangeLog(state); code != 0) {
    return StopUnwritten(state, state.change_log_name.view(), code);
  }
  return {};
}

// Stops when a read of `file` failed; standard error says why.
Stop StopOnReadFailure(RunState& state, const TextFile& file) {
  if (!file.read_failed) return {};
  NoteReadFailure(file);
  return StopRun(state, StopKind::kCannotRead, file.name.view());
}

// Compares large lists in ranges on several processors: two regular lists
// in the order of the file, checked both and without a sysop list, on a
// machine of at least three processors, the entries handed to `sink`. False
// for every other pair, which the single pass compares.
bool CompareLargeInRanges(RunState& state, EntrySink sink,
                          CompareResult& result) {
  if (state.any_order || state.sysop_list_configured) return false;
  const int cores = UsableCores();
  if (cores < 3) return false;
  RangeOptions options;
  // Five threads beside the run's: each range's thread counts the lines it
  // merges, so three took 1.3 to 1.6 times as long as five on fifteen
  // processors at 1,000,000 to 4,000,000 points; seven were no faster at
  // 1,000,000 and passed 8 MiB at their peak, five stay at 7.5 to 7.9 MiB.
  // A range of 2 MiB holds about 60 KiB of the report of a usual edition,
  // which its buffer takes.
  options.threads = cores - 1 < 5 ? cores - 1 : 5;
  options.range_bytes = 2 << 20;
  options.entries = sink;
  options.not_points = &state.not_point_names;
  return CompareInRanges(state.old_list, state.new_list, state.report, options,
                         result);
}

// Stops, with the memory stop of a list held in canonical order, when the
// memory to read its lines back from the file was refused.
Stop StopOnRefusedReadBack(RunState& state) {
  if (!state.any_order) return {};
  for (const TextFile* list : {&state.old_list, &state.new_list}) {
    if (!list->read_failed || list->failure != ENOMEM) continue;
    WriteNote(*state.io.files, NoteName(*list), 0,
              "the system refused the memory to read its lines back in "
              "order; no record is written; compare it without ANYORDER");
    return StopRun(state, StopKind::kNotEnoughMemory, list->name.view());
  }
  return {};
}

// Compares the lists, counting them as they are read into `old_counts` and
// `new_counts`; with `one_file` (both lists one file) the checks read the
// old one only, whose notes the new one's would repeat.
Stop Compare(RunState& state, bool one_file, ListCounts& old_counts,
             ListCounts& new_counts) {
  SysopLookup sysop;
  if (state.sysop_list_configured) sysop.list = &state.sysop_list;
  TextFile* old_list = &state.old_list;
  TextFile* new_list = &state.new_list;
  if (state.any_order) {
    AnyOrderResult canonical = MakeCanonicalPair(state, sysop, one_file);
    if (canonical.end == HoldEnd::kCannotHold) {
      WriteNote(*state.io.files, canonical.note_name.view(), 0,
                "cannot be held in memory (more than 4 GiB, or the system "
                "refused the memory); compare it without ANYORDER");
      return StopRun(state, StopKind::kNotEnoughMemory, canonical.name.view());
    }
    old_list = &state.old_canonical;
    new_list = &state.new_canonical;
    old_counts = canonical.old_list.counts;
    new_counts = canonical.new_list.counts;
  }
  const LineChecks checks = state.any_order ? LineChecks::kNone
                            : one_file      ? LineChecks::kOldList
                                            : LineChecks::kBoth;
  CompareResult result;
  EntrySink sink;
  if (state.change_log_open) sink = {TakeLogEntry, &state.change_log};
  if (checks != LineChecks::kBoth ||
      !CompareLargeInRanges(state, sink, result)) {
    // The canonical editions were counted as they were read.
    const ListCounting counting{.count = !state.any_order,
                                .not_points = &state.not_point_names};
    result = CompareLists(*old_list, *new_list, state.report, sysop, checks,
                          sink, counting);
  }
  if (!state.any_order) {
    old_counts = result.old_counts;
    new_counts = result.new_counts;
  }
  if (state.any_order) CloseCanonicalPair(state);
  if (Stop stop = StopOnRefusedReadBack(state)) return stop;
  // A failed read or write leaves an error pending that ends the lists
  // early; that, not what follows, is the cause.
  for (const TextFile* file :
       {&state.old_list, &state.new_list, &state.sysop_list}) {
    if (Stop stop = StopOnReadFailure(state, *file)) return stop;
  }
  for (const TextFile* file : {&state.report, &state.change_log}) {
    if (file->write_failed) {
      return StopUnwritten(state, file->name.view(), file->failure);
    }
  }
  switch (result.end) {
    case CompareEnd::kComplete:
      break;
    case CompareEnd::kSysopEndedLong:
      return StopRun(state, StopKind::kSysopListEnded);
    case CompareEnd::kSysopEndedShort:
      return StopRun(state, StopKind::kSysopListShort);
  }
  state.counters.new_count = result.counts.new_count;
  state.counters.deleted_count = result.counts.deleted_count;
  state.counters.changed_count = result.counts.changed_count;
  return {};
}

// Stops when the count of `list` was refused the memory for its names.
Stop StopOnRefusedCount(RunState& state, const TextFile& list,
                        const ListCounts& counts) {
  if (!counts.out_of_memory) return {};
  WriteNote(*state.io.files, NoteName(list), 0,
            "the system refused the memory for the sysop names of a net "
            "block; no record is written");
  return StopRun(state, StopKind::kNoMemoryToCount, list.name.view());
}

// Stops when `list` is no longer the file its first read found: what was
// read of it may mix two contents.
Stop StopOnChangedList(RunState& state, const TextFile& list,
                       const FileStamp& stamp) {
  if (!ChangedSince(*state.io.files, list.handle, stamp)) return {};
  WriteNote(*state.io.files, NoteName(list), 0,
            "changed while it was read (its size or time of last write "
            "moved); no record is written");
  return StopRun(state, StopKind::kCannotRead, list.name.view());
}

// Takes the counts of the lists, as the comparison's reads counted them,
// once every read of the lists is over.
Stop TakeCounts(RunState& state, const ListCounts& old_counts,
                const ListCounts& new_counts) {
  if (Stop stop = StopOnRefusedCount(state, state.old_list, old_counts)) {
    return stop;
  }
  if (Stop stop = StopOnRefusedCount(state, state.new_list, new_counts)) {
    return stop;
  }
  // Every read of the lists is over.
  if (Stop stop =
          StopOnChangedList(state, state.old_list, state.old_list_stamp)) {
    return stop;
  }
  if (Stop stop =
          StopOnChangedList(state, state.new_list, state.new_list_stamp)) {
    return stop;
  }
  CloseTextFile(state.old_list);
  CloseTextFile(state.new_list);
  state.counters.nodes_old = old_counts.nodes;
  state.counters.nodes_new = new_counts.nodes;
  state.counters.points_old = old_counts.points;
  state.counters.points_new = new_counts.points;
  state.counters.real_points_old = old_counts.real_points;
  state.counters.real_points_new = new_counts.real_points;
  return {};
}

// Appends the run's record; 0, or why it could not be written.
int32_t AppendRecord(RunState& state) {
  Str30 date = DateText(CurrentDateTime(), state.formats);
  return AppendRunRecord(state, date.view());
}

// Says on standard error that a record that failed could not be taken back
// byte for byte: the statistics file is not as it was.
void NoteNotGivenBack(const RunState& state) {
  if (state.stat_given_back) return;
  WriteNote(*state.io.files,
            NoteNameOf(*state.io.files, state.stat_file_name.view()), 0,
            "the failed record could not be taken back; the file's last "
            "bytes are not as they were");
}

// Puts the new report and change log in the old ones' places and appends
// the record.
Stop PlaceReportAndRecord(RunState& state) {
  if (int32_t code = PutReportInPlace(state); code != 0) {
    return StopNotInPlace(state, state.report.name.view(), code);
  }
  if (int32_t code = PutChangeLogInPlace(state); code != 0) {
    return StopNotInPlace(state, state.change_log_name.view(), code);
  }
  if (!state.stat_file_configured) {
    // Without a statistics file, the report is what the run leaves.
    SetRunComplete(true);
    return {};
  }
  if (int32_t code = AppendRecord(state); code != 0) {
    NoteNotGivenBack(state);
    std::string_view name = state.stat_file_name.view();
    if (code < 0 && code != kRecordFileGone) {
      // The name came to mean an input or the report as the file was
      // made for the record: refused as at its opening.
      NoteRefusal(*state.io.files, name, FileRole::kStatistics, code);
      return StopRun(state, StopKind::kCannotOpen, name);
    }
    return StopUnwritten(state, name, code);
  }
  return {};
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

// Says which locale the environment names that cannot be loaded, so that
// dates in the C form are not taken for the locale's.
void NoteUnloadableLocale(FileSystem& files, const UnloadableLocale& failed) {
  Note note;
  BeginNote(note, {}, 0);
  if (failed.variable.empty()) {
    AddText(note, "the locale the environment names cannot be loaded");
  } else {
    AddText(note, failed.variable);
    AddText(note, " names the locale ");
    AddText(note, failed.name);
    AddText(note, ", which cannot be loaded (locale -a lists those installed)");
  }
  AddText(note, "; dates take the C form, mm/dd/yy");
  WriteNote(files, note);
}

// The run after the banner, to its exit code.
int Run(RunState& state, const CommandLine& command_line) {
  const int count = ArgumentCount(command_line);
  const Str255 argument = ArgumentText(command_line, 1);
  if (count > 1) {
    Note note;
    BeginNote(note, {}, 0);
    AddNumber(note, count);
    AddText(note,
            " arguments; quill takes one, the name of its configuration "
            "file");
    WriteNote(*state.io.files, note);
    return StopRun(state, StopKind::kTooManyArguments);
  }
  if (count == 1 && IsHelpRequest(argument.view())) {
    return StopRun(state, StopKind::kUsage);
  }
  if (count == 1 && IsUnixHelpRequest(argument.view())) {
    return StopRun(state, StopKind::kHelp);
  }

  state.stat_file_configured = false;
  state.sysop_list_configured = false;
  Assign(state.work_line, kDefaultConfigName);
  if (count == 1) state.work_line = argument;
  const Str255 config_name = state.work_line;
  if (Stop stop = Configure(state, config_name)) return *stop;
  // Once standard error is known to be none of the run's files.
  if (state.locale_failed) {
    NoteUnloadableLocale(*state.io.files, state.locale_failure);
  }

  WriteText(state.console, kPleaseWait);
  if (Stop stop = WriteHead(state)) return *stop;
  if (Stop stop = OpenStatFile(state)) return *stop;
  if (Stop stop = OpenLog(state)) return *stop;
  const bool one_file = NoteOneFileTwice(state.old_list, state.new_list);
  ListCounts old_counts, new_counts;
  if (Stop stop = Compare(state, one_file, old_counts, new_counts)) {
    return *stop;
  }
  if (Stop stop = TakeCounts(state, old_counts, new_counts)) return *stop;
  NoteEditions(*state.io.files,
               {NoteName(state.old_list), state.counters.nodes_old,
                state.old_list.unended},
               {NoteName(state.new_list), state.counters.nodes_new,
                state.new_list.unended},
               one_file);

  // The report first: a run whose counts did not reach it adds no record.
  WriteTotals(state.report, state.counters);
  CloseTextFile(state.report);
  if (state.report.write_failed) {
    return StopUnwritten(state, state.report.name.view(), state.report.failure);
  }
  if (Stop stop = FinishLog(state)) return *stop;
  // The lock of an existing history is waited for while a signal still
  // ends the run with every file as it was; from the new report's rename
  // to the record's end none does, so that no new report stands without
  // its record.
  LockHistory(state);
  HoldTerminationSignals(true);
  const Stop stop = PlaceReportAndRecord(state);
  HoldTerminationSignals(false);
  if (stop) return *stop;
  if (state.sysop_list_configured) CloseTextFile(state.sysop_list);
  state.completed = true;
  WriteElapsed(state);
  return kExitComplete;
}

// Run, with a stop of its own for memory refused where no step of the run
// asked for it: every thread the run started has been stopped and waited
// for by the time the refusal arrives here.
int RunHoldingMemory(RunState& state, const CommandLine& command_line) {
  try {
    return Run(state, command_line);
  } catch (const std::bad_alloc&) {
    WriteNote(*state.io.files, NoteName(state.config), 0,
              "the system refused memory; no record is written");
    return StopRun(state, StopKind::kNoMemoryToRun, state.config.name.view());
  }
}

// True when the run completed and standard output held nothing but the
// console (neither the report nor the record): its loss is no failure of
// the run.
bool ConsoleOnlyOfCompleteRun(const RunState& state) {
  if (!state.completed) return false;
  if (state.report_names.empty() || state.report_names.back().view().empty()) {
    return false;
  }
  return !state.stat_file_configured || !state.stat_file_name.view().empty();
}

// The one line on standard error for a console that could not be written.
void ReportDeadConsole(const TextFile& console) {
  WriteNote(*console.io->files, "standard output", 0,
            std::strerror(console.failure));
}

}  // namespace

int32_t ElapsedMs(int32_t start_ms, int32_t now_ms) {
  int32_t elapsed_ms = now_ms - start_ms;
  return elapsed_ms < 0 ? elapsed_ms + kDayMs : elapsed_ms;
}

int RunQuill(FileSystem& files, int argc, char** argv) {
  UnloadableLocale locale_failure;
  const bool locale_loaded = SetLocaleFromEnvironment(locale_failure);
  std::unique_ptr<RunState> run;
  try {
    run = std::make_unique<RunState>(files);
  } catch (const std::bad_alloc&) {
    WriteNote(files, "", 0, "not enough memory to start");
    return kExitStopped;
  }
  RunState& state = *run;
  state.formats = NationalFormatsFromLocale();
  state.locale_failed = !locale_loaded;
  state.locale_failure = std::move(locale_failure);
  GuardStandardHandles();
  InstallFailureHandlers();
  SetRunComplete(false);
  MuteFailureReport(false);
  MuteNotes(false);
  const CommandLine command_line{argc, argv};
  SetModuleName(command_line);
  state.io.pending_error = 0;
  OpenForReading(state.input, "");
  // The console keeps its own failures: a dead console silences nothing.
  state.console.independent = true;
  CreateForWriting(state.console, "");
  // Nothing reaches standard output before the run knows that it is none
  // of its inputs.
  HoldConsole(state.console);

  int exit_code = kExitComplete;
  if (ArgumentCount(command_line) == 1 &&
      IsVersionRequest(ArgumentText(command_line, 1).view())) {
    WriteText(state.console, kVersionText);
  } else {
    state.run_start_ms = TimeOfDayMs();
    WriteBanner(state.console);
    exit_code = RunHoldingMemory(state, command_line);
  }
  DropUnfinishedReport(state);
  AbandonChangeLog(state);
  LetReportsGo(state);
  CloseStatistics(state);
  HoldConsoleForFailureReport(nullptr);
  // A failure report has been written past the console; it keeps its code.
  if (state.console.write_failed && exit_code != kExitFailureReport) {
    ReportDeadConsole(state.console);
    if (!ConsoleOnlyOfCompleteRun(state)) exit_code = kExitStopped;
  }
  CloseStandardFiles(state.input, state.console);
  return exit_code;
}

}  // namespace quill
