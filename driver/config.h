// The configuration file: keyword lines that name the pointlists, the sysop
// list, the report and the statistics file, and the NOTPOINT sysop names.
#pragma once

#include <string_view>
#include <vector>

#include "driver/config_lines.h"
#include "driver/open_refusal.h"
#include "driver/run_state.h"
#include "platform/file_id.h"
#include "platform/fixed_str.h"

namespace quill {

// The keywords of a configuration line, in the order they are tested.
enum class Keyword {
  kNone,
  kComplete,    // "COMPLETE."
  kNotPoint,    // "NOTPOINT "
  kOldList,     // "OLDPOINTLIST "
  kNewList,     // "NEWPOINTLIST "
  kSysopList,   // "SYSOPLIST "
  kStatFile,    // "STATFILE "
  kReportFile,  // "OUTFILE "
  kChangeLog,   // "CHANGELOG "
  kAnyOrder,    // "ANYORDER", the whole line
};

// The first keyword, in testing order, whose text occurs anywhere in the
// upper-cased `line`; when none does, kAnyOrder for a line that is
// "ANYORDER" with only spaces around it; else kNone.
Keyword FindKeyword(std::string_view line);

// The keyword's text as matched ("OUTFILE " with its space).
std::string_view KeywordText(Keyword keyword);

// Turns a file keyword's line into its value: drops as many bytes from the
// front as the keyword's text is long, then every space.
void CutToValue(Str255& line, Keyword keyword);

// Turns a NOTPOINT line into its name: drops everything up to the first
// space-and-double-quote pair and the quote (only the first byte without
// such a pair), then the first remaining double quote and all after it.
void CutToNotPointName(Str255& line);

// `path` after its last '\' or '/'.
std::string_view NameWithoutDirectory(std::string_view path);

// Says which keyword a configuration line holds: a comment (first byte ';')
// stays as read and holds none; any other line is upper-cased first.
Keyword KeywordOfLine(Str255& line);

// How reading the configuration ended.
enum class ConfigEnd {
  kDone,
  kCannotOpen,  // a file could not be opened, or may not be
  kTooLong,     // a file keyword's line was longer than 255 bytes
  kCannotRead,  // the configuration could not be read
  kTooLarge,    // the configuration is larger than kMaxConfigBytes
  kNoMemory,    // the memory to hold the configuration was refused
  // Standard output or standard error (`reason` 1 or 2) is an input.
  kOutputIsInput,
};

// Reads `config` into `lines`, up to and including the first line that
// holds COMPLETE. outside a comment, or to its end: kDone, kCannotRead when
// a read failed, kTooLarge (a larger file is refused before its first
// read) or kNoMemory. The configuration is read once, whatever kind of file
// it is, and all later work takes its lines from memory.
ConfigEnd LoadConfiguration(TextFile& config, ConfigLines& lines);

// A file named by the configuration whose identity could not be learnt.
struct UnknownInput {
  Str255 name;         // as the configuration gives it
  int32_t reason = 0;  // why (an errno value); 0: every identity was learnt
};

// The configuration file named `config_name` and every existing file that
// the OLDPOINTLIST, NEWPOINTLIST and SYSOPLIST lines among `lines` name;
// the existing files of its STATFILE lines go into `stat_files`. The first
// name whose identity could not be learnt for another reason than that it
// names no file goes into `unknown`, if given.
std::vector<FileId> InputFilesOf(FileSystem& file_system,
                                 std::string_view config_name,
                                 const ConfigLines& lines,
                                 std::vector<FileId>& stat_files,
                                 UnknownInput* unknown = nullptr);

// Says on standard error that line `line` of the configuration
// `config_name` begins with `keyword` (as written) but is not taken for it.
void NoteUntakenKeyword(FileSystem& files, std::string_view config_name,
                        int32_t line, std::string_view keyword);

// What reading the configuration ended with.
struct ConfigResult {
  ConfigEnd end = ConfigEnd::kDone;
  Str255 name;                      // the value of the file, cut for kTooLong
  FileRole role = FileRole::kList;  // kCannotOpen: what it was named for
  int32_t reason = 0;  // kCannotOpen: why (see NoteRefusal); kOutputIsInput:
                       // the standard handle
};

// Reads state.config (open for reading) into memory, then takes its lines
// one by one into state.work_line up to a COMPLETE. line or the end,
// opening the lists as their lines come; then opens an existing statistics
// file, and only then the reports of the OUTFILE lines, in their order.
// Stops at the first file that cannot be opened, at a file keyword's line
// longer than 255 bytes (a STATFILE one only marks the statistics file), at
// an OUTFILE value that is the configuration, a list it names or a
// statistics file, and at a list named as the report of an earlier OUTFILE
// line.
ConfigResult ReadConfiguration(RunState& state);

}  // namespace quill
