/*
 * Turns the comparison's entries and the run's totals into JSON Lines written straight to the log,
 * with no object tree in between. An entry's lines are cut at their commas into views, which one
 * pass writes out side by side with the whole line and another compares field by field. The
 * helpers share no state but the log, so each piece must supply its own commas: some begin with
 * one, others end with one, and the order of calls makes the result valid JSON.
 */
#include "report/change_log.h"

#include <cstdint>

#include "platform/json_text.h"
#include "platform/version.h"
#include "pointlist/point_fields.h"

namespace quill {
namespace {

// The named fields of a line before its flags.
constexpr int kNamedFields = 7;
// The index is the field's place in the line, so the order here must follow the line's. Index 1 is
// written as "address" instead for a Boss line.
constexpr std::string_view kPointFieldNames[kNamedFields] = {
    "keyword", "number", "system", "location", "sysop", "phone", "speed"};
constexpr std::string_view kFlags = "flags";

// A line cut at its commas: the named fields, and the flags after them.
struct LineFields {
  // Views into the line given to Split, so that line must outlive them. A field the line lacks
  // stays empty, just like one that is present but empty.
  std::string_view named[kNamedFields];
  std::string_view flags;  // the text after the speed's comma
};

// "Point,2,B" fills named[0] to named[2] and returns at the missing comma; the flags start only
// after a seventh comma.
LineFields Split(std::string_view line) {
  LineFields fields;
  size_t at = 0;
  for (int i = 0; i < kNamedFields; ++i) {
    const size_t comma = line.find(',', at);
    // Without a comma, npos - at still exceeds what is left, so substr takes the rest of the line.
    fields.named[i] = line.substr(at, comma - at);
    if (comma == std::string_view::npos) return fields;
    at = comma + 1;
  }
  fields.flags = line.substr(at);
  return fields;
}

// The next flag of `rest`, taken from it; empty when none is left. Empty
// fields among the flags (",,", a comma at the line's end) are no flags.
std::string_view NextFlag(std::string_view& rest) {
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view flag = rest.substr(0, comma);
    // The comma goes with its flag, so the next call starts at the following field; after the last
    // flag nothing is left, which ends the loop.
    rest.remove_prefix(comma == std::string_view::npos ? rest.size()
                                                       : comma + 1);
    if (!flag.empty()) return flag;
  }
  return {};
}

// Compares the flags in order, empty fields skipped: "XA,,CM" equals "XA,CM," but not "CM,XA". The
// views are copies, so the callers' flags are not consumed. An empty flag on both sides at once
// means both lists ended together.
bool SameFlags(std::string_view a, std::string_view b) {
  for (;;) {
    const std::string_view flag = NextFlag(a);
    if (flag != NextFlag(b)) return false;
    if (flag.empty()) return true;
  }
}

// The key goes out unescaped, so it must hold nothing that JSON would escape. A comma before it is
// the caller's work.
void WriteKey(TextFile& log, std::string_view key) {
  WriteByte(log, '"');
  WriteText(log, key);
  WriteText(log, "\":");
}

// The flags as a JSON list.
void WriteFlags(TextFile& log, const LineFields& fields) {
  WriteByte(log, '[');
  std::string_view rest = fields.flags;
  for (bool first = true;; first = false) {
    const std::string_view flag = NextFlag(rest);
    if (flag.empty()) break;
    if (!first) WriteByte(log, ',');
    WriteJsonString(log, flag);
  }
  WriteByte(log, ']');
}

// One side of an entry: its fields and its whole line.
void WriteSide(TextFile& log, std::string_view key, std::string_view line,
               bool boss) {
  const LineFields fields = Split(line);
  // A side always follows another member of the entry, so it can open with the comma.
  WriteByte(log, ',');
  WriteKey(log, key);
  WriteByte(log, '{');
  for (int i = 0; i < kNamedFields; ++i) {
    if (i > 0) WriteByte(log, ',');
    WriteKey(log, i == 1 && boss ? "address" : kPointFieldNames[i]);
    WriteJsonString(log, fields.named[i]);
  }
  WriteByte(log, ',');
  WriteKey(log, kFlags);
  WriteFlags(log, fields);
  WriteByte(log, ',');
  WriteKey(log, "line");
  WriteJsonString(log, line);
  WriteByte(log, '}');
}

// The names of the fields in which the two lines differ.
void WriteDifferences(TextFile& log, std::string_view old_line,
                      std::string_view new_line, bool boss) {
  // Missing and empty fields both come out of Split as empty views, so "Point,2,B" and
  // "Point,2,B,,," differ in no field.
  const LineFields was = Split(old_line);
  const LineFields now = Split(new_line);
  WriteText(log, ",\"fields\":[");
  bool first = true;
  auto name = [&](std::string_view text) {
    if (!first) WriteByte(log, ',');
    first = false;
    WriteByte(log, '"');
    WriteText(log, text);
    WriteByte(log, '"');
  };
  for (int i = 0; i < kNamedFields; ++i) {
    if (was.named[i] != now.named[i]) {
      name(i == 1 && boss ? "address" : kPointFieldNames[i]);
    }
  }
  if (!SameFlags(was.flags, now.flags)) name(kFlags);
  WriteByte(log, ']');
}

// Indexed by the value of EntryKind, so the order must stay that of the enumerators.
constexpr std::string_view kChangeNames[] = {"new", "deleted", "changed",
                                             "node"};

// "old" and "new" of one count.
void WritePair(TextFile& log, std::string_view key, int64_t old_value,
               int64_t new_value) {
  WriteKey(log, key);
  WriteText(log, "{\"old\":");
  WriteInteger(log, old_value);
  WriteText(log, ",\"new\":");
  WriteInteger(log, new_value);
  // The trailing comma means another member must follow every pair.
  WriteText(log, "},");
}

void WriteEdition(TextFile& log, std::string_view key,
                  const LogEdition& edition) {
  WriteKey(log, key);
  WriteText(log, "{\"name\":");
  WriteJsonString(log, edition.name);
  WriteText(log, ",\"date\":");
  if (edition.date.empty()) {
    WriteText(log, "null");
  } else {
    WriteJsonString(log, edition.date);
  }
  WriteByte(log, '}');
}

}  // namespace

// Members are written in a fixed order, and the kind decides which sides appear: a new entry has
// no "old", a deleted one no "new", and only a pair of lines gets "fields".
void WriteLogEntry(TextFile& log, const ReportEntry& entry) {
  const bool boss = entry.kind == EntryKind::kNodeChanged;
  WriteText(log, "{\"node\":");
  if (entry.in_node) {
    WriteJsonString(log, entry.node);
  } else {
    WriteText(log, "null");
  }
  WriteText(log, ",\"point\":");
  if (boss) {
    WriteText(log, "null");
  } else {
    const bool deleted = entry.kind == EntryKind::kDeleted;
    // A deleted entry has no new line, so its number comes from the old one.
    WriteInteger(log, PointNumber(deleted ? entry.old_line : entry.new_line));
  }
  WriteText(log, ",\"change\":\"");
  WriteText(log, kChangeNames[static_cast<int>(entry.kind)]);
  WriteByte(log, '"');
  if (entry.kind != EntryKind::kNew) {
    WriteSide(log, "old", entry.old_line, boss);
  }
  if (entry.kind != EntryKind::kDeleted) {
    WriteSide(log, "new", entry.new_line, boss);
  }
  if (entry.kind == EntryKind::kChanged || boss) {
    WriteDifferences(log, entry.old_line, entry.new_line, boss);
  }
  WriteText(log, "}\n");
}

// The opening and closing braces are spread over the literals below: each "}," closes the object
// before the next key, and the last "}}" closes the run and the line's object.
void WriteLogRun(TextFile& log, const LogEdition& old_edition,
                 const LogEdition& new_edition, const RunCounters& counters) {
  WriteText(log, "{\"run\":{\"editions\":{");
  WriteEdition(log, "old", old_edition);
  WriteByte(log, ',');
  WriteEdition(log, "new", new_edition);
  WriteText(log, "},\"totals\":{");
  WritePair(log, "nodes", counters.nodes_old, counters.nodes_new);
  WritePair(log, "points", counters.points_old, counters.points_new);
  WritePair(log, "real_points", counters.real_points_old,
            counters.real_points_new);
  WriteText(log, "\"deleted\":");
  WriteInteger(log, counters.deleted_count);
  WriteText(log, ",\"new\":");
  WriteInteger(log, counters.new_count);
  WriteText(log, ",\"changed\":");
  WriteInteger(log, counters.changed_count);
  WriteText(log, "},\"quill\":");
  WriteJsonString(log, kQuillVersion);
  WriteText(log, "}}\n");
}

}  // namespace quill
