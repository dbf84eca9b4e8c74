#include "driver/config.h"

#include <cerrno>
#include <string_view>

#include "driver/console_guard.h"
#include "driver/keyword_hint.h"
#include "driver/output_files.h"
#include "platform/diagnostics.h"
#include "platform/file_id.h"
#include "platform/file_names.h"
#include "platform/file_stamp.h"
#include "platform/text_file.h"

namespace quill {

namespace {

struct KeywordEntry {
  Keyword keyword;
  std::string_view text;
};

// Testing order; every text but "COMPLETE." ends with its space.
constexpr KeywordEntry kKeywords[] = {
    {Keyword::kComplete, "COMPLETE."},    {Keyword::kNotPoint, "NOTPOINT "},
    {Keyword::kOldList, "OLDPOINTLIST "}, {Keyword::kNewList, "NEWPOINTLIST "},
    {Keyword::kSysopList, "SYSOPLIST "},  {Keyword::kStatFile, "STATFILE "},
    {Keyword::kReportFile, "OUTFILE "},   {Keyword::kChangeLog, "CHANGELOG "},
};

// Tested after every keyword of the table, against the whole line.
constexpr std::string_view kAnyOrderText = "ANYORDER";

// `line` without the spaces (byte 32) at its start and end.
std::string_view TrimSpaces(std::string_view line) {
  // For "  ANYORDER " the first byte kept is at 2 and the last at 9, which gives 9 - 2 + 1 = 8
  // bytes. A line of spaces alone has no first byte and gives an empty view.
  size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

ConfigResult Stop(ConfigEnd end, std::string_view name) {
  ConfigResult result;
  result.end = end;
  Assign(result.name, name);
  return result;
}

bool IsFileKeyword(Keyword keyword) {
  return keyword == Keyword::kOldList || keyword == Keyword::kNewList ||
         keyword == Keyword::kSysopList || keyword == Keyword::kStatFile ||
         keyword == Keyword::kReportFile || keyword == Keyword::kChangeLog;
}

ConfigResult CannotOpen(std::string_view name, FileRole role, int32_t reason) {
  ConfigResult result = Stop(ConfigEnd::kCannotOpen, name);
  result.role = role;
  result.reason = reason;
  return result;
}

// Tests and opens a pointlist or the sysop list under `value`; 0, or why it
// cannot be opened, the report of an earlier OUTFILE line included.
int32_t OpenList(RunState& state, TextFile& file, std::string_view value) {
  if (NamesEarlierReport(state, value)) return kRefusedReport;
  if (int32_t refusal = OpenRefusal(state.io, value); refusal != 0) {
    return refusal;
  }
  OpenForReading(file, value);
  if (file.state == FileState::kReading) {
    int32_t refusal = AcceptList(state, file);
    if (refusal != 0) CloseTextFile(file);
    return refusal;
  }
  int32_t code = state.io.pending_error;
  state.io.pending_error = 0;
  return code != 0 ? code : EIO;
}

// Notes the first ignored line `line` (number `number`) that holds the text
// of OLDPOINTLIST, NEWPOINTLIST or OUTFILE, its space left out.
void NoteUntakenKeywords(RunState& state, std::string_view line,
                         int32_t number) {
  // The members refer to the fields of `state`, so setting `first` below records the line number
  // there.
  const struct {
    Keyword keyword;
    int32_t& first;
  } required[] = {
      {Keyword::kOldList, state.old_list_untaken},
      {Keyword::kNewList, state.new_list_untaken},
      {Keyword::kReportFile, state.report_file_untaken},
  };
  for (const auto& r : required) {
    std::string_view text = KeywordText(r.keyword);
    // Without its space the text also matches "OUTFILE=A.TXT", which FindKeyword passes over. Line
    // numbers start at 1, so 0 means that no such line was noted yet.
    text.remove_suffix(1);
    if (r.first == 0 && Find(text, line) > 0) r.first = number;
  }
}

// The keywords whose line may be left out: when one is not taken, no
// missing-keyword stop tells, and what it names is silently dropped.
constexpr Keyword kOptionalKeywords[] = {Keyword::kSysopList,
                                         Keyword::kStatFile, Keyword::kNotPoint,
                                         Keyword::kAnyOrder};

// The optional keyword that `word` is, in any case; kNone when none.
Keyword OptionalKeyword(std::string_view word) {
  Str255 upper = MakeStr(word.substr(0, 255));
  UpperCaseAscii(upper);
  for (Keyword keyword : kOptionalKeywords) {
    std::string_view text = KeywordText(keyword);
    if (text.back() == ' ') text.remove_suffix(1);
    if (upper.view() == text) return keyword;
  }
  return Keyword::kNone;
}

// Notes the ignored line `text` (number `number`, as read) when its first
// word is an optional keyword ("STATFILE" with a tab after it, "ANYORDER
// please") or close to a keyword: "SYSOPLST is no keyword; SYSOPLIST was
// meant?".
void NoteAlmostKeyword(const RunState& state, std::string_view text,
                       int32_t number) {
  const std::string_view word = FirstWord(text);
  if (Keyword optional = OptionalKeyword(word); optional != Keyword::kNone) {
    if (optional != Keyword::kAnyOrder) {
      NoteUntakenKeyword(*state.io.files, NoteName(state.config), number, word);
      return;
    }
    Note note;
    BeginNote(note, NoteName(state.config), number);
    AddText(note, word);
    AddText(note, " is taken only alone on its line; the line is ignored");
    WriteNote(*state.io.files, note);
    return;
  }
  const std::string_view meant = MeantKeyword(word);
  if (meant.empty()) return;
  Note note;
  BeginNote(note, NoteName(state.config), number);
  AddText(note, word);
  AddText(note, " is no keyword; ");
  AddText(note, meant);
  AddText(note, " was meant?");
  WriteNote(*state.io.files, note);
}

// Takes the configuration's lines one by one into state.work_line up to a
// COMPLETE. line or the end, opening the lists as their lines come and
// keeping the names of the reports.
ConfigResult TakeLines(RunState& state, const ConfigLines& lines) {
  Str255& line = state.work_line;
  int32_t number = 0;
  for (const ConfigLine& config_line : lines) {
    line = config_line.text;
    ++number;
    Keyword keyword = KeywordOfLine(line);
    // A cut file name could name some other, existing file. The statistics
    // file is refused where it is opened.
    if (config_line.cut && IsFileKeyword(keyword) &&
        keyword != Keyword::kStatFile) {
      CutToValue(line, keyword);
      return Stop(ConfigEnd::kTooLong, line.view());
    }
    switch (keyword) {
      case Keyword::kNone:
        if (line.first() != ';') {
          NoteUntakenKeywords(state, line.view(), number);
          NoteAlmostKeyword(state, config_line.text.view(), number);
        }
        break;
      case Keyword::kComplete:
        return {};
      case Keyword::kNotPoint: {
        CutToNotPointName(line);
        state.not_point_names.push_back(MakeStr<30>(line.view()));
        break;
      }
      case Keyword::kOldList:
      case Keyword::kNewList: {
        bool old = keyword == Keyword::kOldList;
        CutToValue(line, keyword);
        (old ? state.old_list_path : state.new_list_path) = line;
        TextFile& list = old ? state.old_list : state.new_list;
        if (int32_t refusal = OpenList(state, list, line.view());
            refusal != 0) {
          return CannotOpen(line.view(), FileRole::kList, refusal);
        }
        // Its size and last write as it was opened, before any wait for
        // the next file: a change from here to its last read is seen.
        (old ? state.old_list_stamp : state.new_list_stamp) =
            TakeFileStamp(*state.io.files, list.handle);
        Assign(line, NameWithoutDirectory(line.view()));
        (old ? state.old_list_name : state.new_list_name) = line;
        (old ? state.old_list_seen : state.new_list_seen) = true;
        break;
      }
      case Keyword::kSysopList:
        CutToValue(line, keyword);
        if (int32_t refusal = OpenList(state, state.sysop_list, line.view());
            refusal != 0) {
          return CannotOpen(line.view(), FileRole::kList, refusal);
        }
        state.sysop_list_configured = true;
        break;
      case Keyword::kStatFile:
        CutToValue(line, keyword);
        state.stat_file_configured = true;
        state.stat_file_name = line;
        state.stat_file_cut = config_line.cut;
        break;
      case Keyword::kReportFile:
        CutToValue(line, keyword);
        // What its name tells is refused at its line; the report itself is
        // opened once every input is.
        if (int32_t refusal = ReportNameRefusal(state, line.view());
            refusal != 0) {
          return CannotOpen(line.view(), FileRole::kReport, refusal);
        }
        state.report_names.push_back(line);
        state.report_file_seen = true;
        break;
      case Keyword::kChangeLog:
        // Opened once the configuration has named every input and history.
        CutToValue(line, keyword);
        state.change_log_configured = true;
        state.change_log_name = line;
        break;
      case Keyword::kAnyOrder:
        state.any_order = true;
        break;
    }
  }
  return {};
}

}  // namespace

void NoteUntakenKeyword(FileSystem& files, std::string_view config_name,
                        int32_t line, std::string_view keyword) {
  Note note;
  BeginNote(note, config_name, line);
  AddText(note, keyword);
  AddText(note,
          " without a space after it is not taken as the keyword; the line "
          "is ignored");
  WriteNote(files, note);
}

Keyword FindKeyword(std::string_view line) {
  for (const KeywordEntry& entry : kKeywords) {
    // A text counts wherever it stands in the line, so the table's order decides when there are
    // two: "OUTFILE COMPLETE.TXT" holds "COMPLETE." and ends the configuration.
    if (Find(entry.text, line) > 0) return entry.keyword;
  }
  if (TrimSpaces(line) == kAnyOrderText) return Keyword::kAnyOrder;
  return Keyword::kNone;
}

std::string_view KeywordText(Keyword keyword) {
  for (const KeywordEntry& entry : kKeywords) {
    if (entry.keyword == keyword) return entry.text;
  }
  return keyword == Keyword::kAnyOrder ? kAnyOrderText : std::string_view{};
}

void CutToValue(Str255& line, Keyword keyword) {
  // The count is taken from the front of the line, not from where the keyword was found. "OUTFILE
  // MY REP.TXT" loses 8 bytes and then its inner space, leaving "MYREP.TXT".
  Delete(line, 1, static_cast<int>(KeywordText(keyword).size()));
  RemoveSpaces(line);
}

void CutToNotPointName(Str255& line) {
  // In `NOTPOINT "JOHN SMITH" X` the pair is found at 9, so 10 bytes go; the closing quote is then
  // at 11, and "JOHN SMITH" remains. Without a pair `space` is 0, and the count is 1.
  int space = Find(" \"", line.view());
  Delete(line, 1, space + 1);
  int quote = Find("\"", line.view());
  if (quote > 0) Delete(line, quote, line.size());
}

std::string_view NameWithoutDirectory(std::string_view path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

Keyword KeywordOfLine(Str255& line) {
  if (line.first() == ';') return Keyword::kNone;
  // This changes the caller's line, so the file names and sysop names later cut from it are in
  // upper case too.
  UpperCaseAscii(line);
  return FindKeyword(line.view());
}

ConfigEnd LoadConfiguration(TextFile& config, ConfigLines& lines) {
  LinesEnd end = StartConfigLines(config, lines);
  Str255 line;
  while (end == LinesEnd::kHeld && !AtEndOfFile(config)) {
    ReadLine(config, line);
    // The line is held before KeywordOfLine upper-cases it, so the held text keeps its case. The
    // COMPLETE. line is held as well, and the later walks stop at it.
    end = AddConfigLine(lines, line.view(), config.line_cut);
    if (KeywordOfLine(line) == Keyword::kComplete) break;
  }
  // A failed read is reported ahead of whatever holding the lines gave.
  if (config.read_failed) return ConfigEnd::kCannotRead;
  switch (end) {
    case LinesEnd::kHeld:
      return ConfigEnd::kDone;
    case LinesEnd::kTooLarge:
      return ConfigEnd::kTooLarge;
    case LinesEnd::kNoMemory:
      return ConfigEnd::kNoMemory;
  }
  return ConfigEnd::kNoMemory;
}

std::vector<FileId> InputFilesOf(FileSystem& file_system,
                                 std::string_view config_name,
                                 const ConfigLines& lines,
                                 std::vector<FileId>& stat_files,
                                 UnknownInput* unknown) {
  std::vector<FileId> files;
  FileId id;
  if (FileIdOf(file_system, config_name, id)) files.push_back(id);
  for (const ConfigLine& config_line : lines) {
    Str255 line = config_line.text;
    Keyword keyword = KeywordOfLine(line);
    if (keyword == Keyword::kComplete) break;
    if (!IsFileKeyword(keyword) || keyword == Keyword::kReportFile ||
        keyword == Keyword::kChangeLog) {
      continue;
    }
    CutToValue(line, keyword);
    int32_t code = LearnFileId(file_system, line.view(), id);
    if (code == 0) {
      (keyword == Keyword::kStatFile ? stat_files : files).push_back(id);
    } else if (code != ENOENT && code != ENOTDIR && unknown != nullptr &&
               unknown->reason == 0) {
      unknown->name = line;
      unknown->reason = code;
    }
  }
  return files;
}

ConfigResult ReadConfiguration(RunState& state) {
  ConfigLines lines;
  if (ConfigEnd end = LoadConfiguration(state.config, lines);
      end != ConfigEnd::kDone) {
    return Stop(end, state.config.name.view());
  }
  UnknownInput unknown;
  state.input_files = InputFilesOf(*state.io.files, state.config.name.view(),
                                   lines, state.history_files, &unknown);
  if (FileId id; HandleFileId(*state.io.files, state.config.handle, id) == 0) {
    state.input_files.push_back(id);
  }
  // An input that cannot be told from the outputs stops the run before
  // any file is touched; so do standard outputs that are inputs.
  int refused = GuardStandardOutputs(state, unknown.reason != 0);
  if (unknown.reason != 0) {
    return CannotOpen(unknown.name.view(), FileRole::kList, unknown.reason);
  }
  if (refused != 0) {
    ConfigResult result = Stop(ConfigEnd::kOutputIsInput, {});
    result.reason = refused;
    return result;
  }
  ConfigResult result = TakeLines(state, lines);
  if (result.end != ConfigEnd::kDone) return result;
  // Every input is open now, and so is an existing statistics file: only
  // then are the reports opened, each checked on its handle against them.
  OpenHistory(state);
  for (size_t i = 0; i < state.report_names.size(); ++i) {
    // An input or a statistics history is never emptied to take the
    // report; the last line's report keeps the old one until it completes.
    const std::string_view name = state.report_names[i].view();
    const bool last = i + 1 == state.report_names.size();
    if (int32_t refusal = CreateReport(state, name, last); refusal != 0) {
      return CannotOpen(name, FileRole::kReport, refusal);
    }
  }
  return {};
}

}  // namespace quill
