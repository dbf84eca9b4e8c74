// A whole comparison over two arbitrary lists and an optional sysop list,
// followed by the counting pass over both. The input holds the old list, the
// separator, the new list, and optionally the separator and the sysop list.
//
// The report is read back line by line and must agree with the counters:
// one "del: " line per deleted point, one "was: " line per changed pair,
// each followed by its "new: " line, and one further "new: " line per new
// point. Every other report line is empty or a node header, which begins
// with 'B' (a Boss line as read, or "Boss," and a sysop-list line), so no
// header is taken for an entry. No line of the report is longer than 255
// bytes, and no list line is reported twice.
//
// The entries handed on as the report is written are the report's, kind by
// kind, and each one's change-log line is one line of printable UTF-8
// ended by LF.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compare/merge.h"
#include "compare/node_header.h"
#include "count/count_pass.h"
#include "count/seen_names.h"
#include "platform/fixed_str.h"
#include "platform/text_file.h"
#include "report/change_log.h"
#include "testing/memory_files.h"

namespace {

constexpr std::string_view kSeparator = "\n~~~\n";

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "%s\n", what);
  abort();
}

// The lines of a list by the line rules: CR LF, CR alone or LF alone ends a
// line, byte 26 ends the file, a line keeps its first 255 bytes.
std::vector<std::string> ListLines(std::string_view data) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < data.size() && data[i] != 26) {
    std::string line;
    while (i < data.size() && data[i] != '\r' && data[i] != '\n' &&
           data[i] != 26) {
      if (line.size() < 255) line += data[i];
      ++i;
    }
    if (i < data.size() && data[i] == '\n') {
      ++i;
    } else if (i < data.size() && data[i] == '\r') {
      ++i;
      if (i < data.size() && data[i] == '\n') ++i;
    }
    lines.push_back(line);
  }
  return lines;
}

// Lines that are no comment: the only ones an entry can come from.
int32_t EntryCandidates(const std::vector<std::string>& lines) {
  int32_t count = 0;
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] != ';') ++count;
  }
  return count;
}

// A point by the counting rules: a line that begins with 'P', or a point
// line whose text before its first comma is "Point", "Pvt", "Hold", "Down"
// (in any case) or empty.
bool ModelCountsAsPoint(const std::string& line) {
  if (line.empty() || line[0] == ';' || line[0] == 'B') return false;
  if (line[0] == 'P') return true;
  std::string keyword = line.substr(0, line.find(','));
  for (char& c : keyword) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return keyword.empty() || keyword == "point" || keyword == "pvt" ||
         keyword == "hold" || keyword == "down";
}

int32_t ModelPoints(const std::vector<std::string>& lines) {
  int32_t count = 0;
  for (const std::string& line : lines) count += ModelCountsAsPoint(line);
  return count;
}

int32_t CountFirstByte(const std::vector<std::string>& lines, char first) {
  int32_t count = 0;
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == first) ++count;
  }
  return count;
}

// The entries handed on, by kind, and their change-log lines.
struct HandedOn {
  int32_t of[4] = {};
  quill::TextFile* log = nullptr;
};

void TakeEntry(void* context, const quill::ReportEntry& entry) {
  auto& handed = *static_cast<HandedOn*>(context);
  ++handed.of[static_cast<int>(entry.kind)];
  quill::WriteLogEntry(*handed.log, entry);
}

// One JSON line per entry: no byte below 32 but the LF that ends it, and
// UTF-8 throughout.
void CheckLog(std::string_view log, int32_t entries) {
  int32_t lines = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    const auto byte = static_cast<unsigned char>(log[i]);
    if (byte == '\n') {
      ++lines;
    } else if (byte < 0x20 || byte == 0x7F) {
      Fail("a raw control byte in the change log");
    } else if (byte >= 0x80) {
      const int more = byte >= 0xE0 ? 2 : 1;
      if (byte < 0xC2 || byte >= 0xF0 || i + more >= log.size()) {
        Fail("no UTF-8 in the change log");
      }
      for (int k = 1; k <= more; ++k) {
        if ((static_cast<unsigned char>(log[i + k]) & 0xC0) != 0x80) {
          Fail("no UTF-8 in the change log");
        }
      }
      i += more;
    }
  }
  if (lines != entries || (!log.empty() && log.back() != '\n')) {
    Fail("change-log lines");
  }
}

struct ReportEntries {
  int32_t new_alone = 0;  // "new: " lines not following a "was: " line
  int32_t deleted = 0;
  int32_t was = 0;
};

bool StartsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// Splits the report at CR LF and counts its entries by their prefixes.
ReportEntries ReadReport(std::string_view report) {
  ReportEntries entries;
  bool after_was = false;
  size_t at = 0;
  while (at < report.size()) {
    size_t end = report.find("\r\n", at);
    if (end == std::string_view::npos) Fail("report line without CR LF");
    std::string_view line = report.substr(at, end - at);
    at = end + 2;
    if (line.find('\r') != std::string_view::npos) Fail("CR inside a line");
    if (line.find('\n') != std::string_view::npos) Fail("LF inside a line");
    if (line.size() > 255) Fail("report line longer than 255 bytes");
    const bool is_new = StartsWith(line, "new: ");
    if (after_was && !is_new) Fail("\"was: \" without its \"new: \" line");
    if (is_new) {
      if (!after_was) ++entries.new_alone;
      after_was = false;
    } else if (StartsWith(line, "was: ")) {
      ++entries.was;
      after_was = true;
    } else if (StartsWith(line, "del: ")) {
      ++entries.deleted;
    } else if (!line.empty() && line[0] != 'B') {
      Fail("report line that is no entry, header or blank line");
    }
  }
  if (after_was) Fail("report ends after a \"was: \" line");
  return entries;
}

// The net of a Boss line, by the first ':' and the first '/'.
std::string ModelNet(const std::string& line) {
  size_t colon = line.find(':'), slash = line.find('/');
  if (slash == std::string::npos) return "";
  if (colon == std::string::npos) return line.substr(0, slash);
  if (slash < colon) return "";
  return line.substr(colon + 1, slash - colon - 1);
}

// The fifth comma field, cut to 30 bytes and upper-cased; empty when the
// line has fewer than five commas.
std::string ModelSysop(const std::string& line) {
  size_t at = 0;
  for (int commas = 0; commas < 4; ++commas) {
    at = line.find(',', at);
    if (at == std::string::npos) return "";
    ++at;
  }
  size_t end = line.find(',', at);
  if (end == std::string::npos) return "";
  std::string name = line.substr(at, end - at).substr(0, 30);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return name;
}

// Real points by the plain rules: distinct names per net block, the
// NOTPOINT names and the empty name left out.
int32_t ModelRealPoints(const std::vector<std::string>& lines,
                        const std::vector<quill::Str30>& not_points) {
  std::string net = "9999";
  std::set<std::string> seen;
  int32_t real = 0;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (line[0] == 'B') {
      std::string this_net = ModelNet(line);
      if (this_net != net) {
        net = this_net;
        seen.clear();
      }
    } else if (ModelCountsAsPoint(line)) {
      std::string name = ModelSysop(line);
      if (name.empty()) continue;
      bool listed = false;
      for (const quill::Str30& n : not_points) listed |= n.view() == name;
      if (!listed && seen.insert(name).second) ++real;
    }
  }
  return real;
}

void CheckCounts(const quill::ListCounts& counts,
                 const std::vector<std::string>& lines,
                 const std::vector<quill::Str30>& not_points) {
  if (counts.nodes != CountFirstByte(lines, 'B')) Fail("node count");
  if (counts.points != ModelPoints(lines)) Fail("point count");
  if (counts.real_points != ModelRealPoints(lines, not_points)) {
    Fail("real point count");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<quill::Str30> not_points = {
      quill::MakeStr<30>("-UNPUBLISHED-"), quill::MakeStr<30>(""),
      quill::MakeStr<30>("SYSOP")};

  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view old_bytes = input, new_bytes, sysop_bytes;
  bool with_sysops = false;
  size_t cut = input.find(kSeparator);
  if (cut != std::string_view::npos) {
    old_bytes = input.substr(0, cut);
    new_bytes = input.substr(cut + kSeparator.size());
    size_t second = new_bytes.find(kSeparator);
    if (second != std::string_view::npos) {
      sysop_bytes = new_bytes.substr(second + kSeparator.size());
      new_bytes = new_bytes.substr(0, second);
      with_sysops = true;
    }
  }
  quill::MemoryFiles memory;
  memory.Put("old", old_bytes);
  memory.Put("new", new_bytes);
  if (with_sysops) memory.Put("sysops", sysop_bytes);
  quill::IoContext io{memory};  // the context of every file below
  quill::TextFile old_list{io}, new_list{io}, sysop_list{io}, report{io};

  quill::OpenForReading(old_list, "old");
  quill::OpenForReading(new_list, "new");
  quill::SysopLookup sysop;
  if (with_sysops) {
    quill::OpenForReading(sysop_list, "sysops");
    sysop.list = &sysop_list;
  }
  quill::CreateForWriting(report, "report");
  quill::TextFile log{io};
  quill::CreateForWriting(log, "log");
  if (io.pending_error != 0) Fail("opening failed");

  HandedOn handed{.log = &log};
  quill::CompareResult result = quill::CompareLists(
      old_list, new_list, report, sysop, quill::LineChecks::kBoth,
      {TakeEntry, &handed}, {.count = true, .not_points = &not_points});
  quill::CloseTextFile(report);
  quill::CloseTextFile(log);
  if (with_sysops) quill::CloseTextFile(sysop_list);
  if (io.pending_error != 0 || report.write_failed) {
    Fail("error pending after the comparison");
  }

  const quill::ChangeCounts& counts = result.counts;
  ReportEntries entries = ReadReport(memory.Get("report"));
  if (entries.deleted != counts.deleted_count) Fail("\"del: \" entries");
  if (entries.was != counts.changed_count) Fail("\"was: \" entries");
  if (entries.new_alone != counts.new_count) Fail("\"new: \" entries");
  using quill::EntryKind;
  if (handed.of[static_cast<int>(EntryKind::kNew)] != counts.new_count ||
      handed.of[static_cast<int>(EntryKind::kDeleted)] !=
          counts.deleted_count ||
      handed.of[static_cast<int>(EntryKind::kChanged)] +
              handed.of[static_cast<int>(EntryKind::kNodeChanged)] !=
          counts.changed_count) {
    Fail("entries handed on");
  }
  CheckLog(memory.Get("log"),
           counts.new_count + counts.deleted_count + counts.changed_count);

  std::vector<std::string> old_lines = ListLines(old_bytes);
  std::vector<std::string> new_lines = ListLines(new_bytes);
  if (counts.deleted_count + counts.changed_count >
          EntryCandidates(old_lines) ||
      counts.new_count + counts.changed_count > EntryCandidates(new_lines)) {
    Fail("more entries than list lines");
  }
  if (!with_sysops && result.end != quill::CompareEnd::kComplete) {
    Fail("sysop stop without a sysop list");
  }

  // The counts the comparison made of each list as it read it: every line
  // of both, when it ran to its end.
  if (result.end == quill::CompareEnd::kComplete) {
    CheckCounts(result.old_counts, old_lines, not_points);
    CheckCounts(result.new_counts, new_lines, not_points);
  }
  quill::CloseTextFile(old_list);
  quill::CloseTextFile(new_list);
  if (io.pending_error != 0) Fail("error pending after the counting");
  if (memory.OpenHandles() != 0) Fail("a handle is left open");
  return 0;
}
