/*
 * Turns a statistics file into records and warnings. LoadFileBytes fetches the raw bytes;
 * ParseStatHistory cuts them into lines and passes each to ReadStatLine, which relies on
 * ParseStatRecord and asks Diagnose for a reason only when that parser refuses. A bad line costs
 * one warning, and reading goes on with the next.
 */
#include "stats/history.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/file_names.h"
#include "platform/text_file.h"
#include "stats/field_names.h"

namespace quill {
namespace {

// A byte as a warning shows it: printable ASCII in quotes, others by value.
std::string ByteName(char c) {
  // Where char is signed, byte 255 would otherwise be named as -1.
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7F) return std::string("'") + c + "'";
  return "byte " + std::to_string(u);
}

std::string CountName(int field) {
  return std::string("the ") + kStatFieldNames[field] + " count";
}

// Says why `line`, which ParseStatRecord turned down, is no record. It walks
// the line as the parser does, to find the first place where they part.
std::string Diagnose(std::string_view line) {
  if (line.empty()) return "empty line";
  // A tab is no mark, so it stays in the date here and is left to the check in ReadStatLine.
  size_t date_end = 0;
  while (date_end < line.size() && !IsStatFieldMark(line[date_end])) ++date_end;
  if (date_end == 0) return "no date in front of the first count";
  if (date_end == line.size()) return "no counts after the date";
  if (date_end > static_cast<size_t>(Str30::kCapacity)) {
    return "the date is longer than " + std::to_string(Str30::kCapacity) +
           " bytes";
  }
  std::string_view rest = line.substr(date_end);
  for (int field = 0; field < kStatFieldCount; ++field) {
    const std::string mark = ByteName(kStatFieldMarks[field]);
    if (rest.empty()) return "the line ends before " + CountName(field);
    if (rest[0] != kStatFieldMarks[field]) {
      return ByteName(rest[0]) + " where " + mark + " should mark " +
             CountName(field);
    }
    rest.remove_prefix(1);
    int64_t value = 0;
    // Takes the count off the front of `rest`, leaving the next mark first. In "1,500" it takes
    // the 1, so the comma is reported in place of the following count's mark.
    switch (TakeStatCount(rest, value)) {
      case CountEnd::kRead:
        break;
      case CountEnd::kNotANumber:
        return CountName(field) + " is not a number";
      case CountEnd::kTooLarge:
        return CountName(field) + " does not fit in 64 bits";
    }
  }
  if (!rest.empty()) {
    return ByteName(rest[0]) + " after " + CountName(kStatFieldCount - 1);
  }
  // Reached only if this walk finds nothing wrong in a line the parser refused.
  return "not a statistics record";
}

}  // namespace

bool LoadFileBytes(FileSystem& files, const std::string& path,
                   std::string& bytes, std::string& error) {
  bytes.clear();
  const bool standard_input = path == "-";
  int handle = kStandardInput;
  if (!standard_input) {
    const int32_t code =
        files.Open(ResolvePath(files, path), OpenMode::kRead, handle);
    if (code != 0) {
      error = std::strerror(code);
      return false;
    }
  }
  char chunk[1 << 14];
  int64_t got = 0;
  // 0 is the end of the file; a negative result is a negated error code, whereas Open returns its
  // code as a positive number.
  while ((got = files.Read(handle, chunk, sizeof chunk)) > 0) {
    bytes.append(chunk, static_cast<size_t>(got));
  }
  // Closed before the error check, so a failed read leaves no handle open. Standard input was not
  // opened here and stays open.
  if (!standard_input) files.Close(handle);
  if (got < 0) {
    error = std::strerror(static_cast<int>(-got));
    return false;
  }
  return true;
}

bool ReadStatLine(std::string_view line, StatRecord& record,
                  std::string& reason) {
  // Parsed into a local, so that `record` keeps its old value when either check fails.
  StatRecord parsed;
  if (!ParseStatRecord(line, parsed)) {
    reason = Diagnose(line);
    return false;
  }
  // quill writes a printable date; a control byte in it means a damaged
  // line, and it would garble the table and the chart.
  for (char c : parsed.date_text.view()) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      reason = ByteName(c) + " in the date";
      return false;
    }
  }
  record = parsed;
  return true;
}

StatHistory ParseStatHistory(std::string_view bytes) {
  StatHistory history;
  // Cut off before the lines are split, so a last line with byte 26 right behind it still reads as
  // a record.
  const size_t eof = bytes.find(kEndOfFileByte);
  std::string_view after_eof;
  if (eof != std::string_view::npos) {
    after_eof = bytes.substr(eof + 1);
    bytes = bytes.substr(0, eof);
  }
  const std::string_view before_eof = bytes;
  int line_number = 0;
  std::string reason;
  while (!bytes.empty()) {
    ++line_number;
    size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view()
                                          : bytes.substr(end + 1);
    // Drops one CR, and only in front of an LF: a second CR, or one at the end of a last line
    // without LF, stays and spoils the record.
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    StatRecord record;
    if (ReadStatLine(line, record, reason)) {
      history.records.push_back(record);
    } else {
      history.warnings.push_back({line_number, "skipped: " + reason});
    }
  }
  // The zero ends the array as a C string for the search below and is not itself among the bytes
  // skipped.
  constexpr char kEndBytes[] = {kEndOfFileByte, '\r', '\n', '\0'};
  if (after_eof.find_first_not_of(kEndBytes) != std::string_view::npos) {
    int eof_line = 1;
    for (char c : before_eof) eof_line += c == '\n';
    history.warnings.push_back(
        {eof_line, "byte 26 ends the file; the bytes after it are ignored"});
  }
  return history;
}

}  // namespace quill
