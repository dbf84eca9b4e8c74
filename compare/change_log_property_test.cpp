// Property of the change log over random pairs in every line form, some
// of them spoilt with bytes of any value (control bytes, quotes, a byte 26,
// code page 866 letters, lines past 255 bytes): the log's entries are the
// report's entries, the same nodes, lines and kinds in the same order, and
// every line of it is UTF-8 that a real JSON parser (jq) reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json_text.h"
#include "pointlist/point_fields.h"
#include "report/change_log.h"
#include "testing/line_forms.h"
#include "testing/list_files.h"
#include "testing/pointlists.h"
#include "testing/scratch_dir.h"

namespace quill {
namespace {

// One entry as the report shows it: its kind ("del", "new" or "pair"), the
// header above it, and its text or texts after the prefixes.
struct ShownEntry {
  std::string kind;
  std::string header;  // empty before the first header
  std::string old_text;
  std::string new_text;
};

std::vector<ShownEntry> ReportEntries(const std::string& report) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < report.size();) {
    size_t end = report.find("\r\n", at);
    if (end == std::string::npos) end = report.size();
    lines.push_back(report.substr(at, end - at));
    at = end + 2;
  }
  std::vector<ShownEntry> entries;
  std::string header;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string prefix = line.substr(0, 5);
    const std::string text = line.size() > 5 ? line.substr(5) : "";
    if (prefix == "was: " && i + 1 < lines.size()) {
      entries.push_back({"pair", header, text, lines[++i].substr(5)});
    } else if (prefix == "del: ") {
      entries.push_back({"del", header, text, ""});
    } else if (prefix == "new: ") {
      entries.push_back({"new", header, "", text});
    } else if (!line.empty()) {
      header = line;
    }
  }
  return entries;
}

// `text` (code page 866) in UTF-8.
std::string Utf8(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const char32_t u = Cp866Character(static_cast<unsigned char>(c));
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// The address of a header written without a sysop list: its Boss line
// between the first five bytes and the second comma.
std::string AddressOf(const std::string& boss) {
  const size_t first = boss.find(',');
  const std::string key = first == std::string::npos
                              ? boss
                              : boss.substr(0, boss.find(',', first + 1));
  return key.size() > 5 ? key.substr(5) : "";
}

// Spoils `bytes` now and then: a few bytes of any value put anywhere, a
// point line past 255 bytes.
void Spoil(std::string& bytes, std::mt19937& rng) {
  if (bytes.empty() || Draw(rng, 0, 2) != 0) return;
  const int count = Draw(rng, 1, 4);
  for (int i = 0; i < count; ++i) {
    const size_t at =
        static_cast<size_t>(Draw(rng, 0, static_cast<int>(bytes.size()) - 1));
    const char kinds[] = {'\x00', '\x01', '\x1f', '\x7f', '"',    '\\',
                          '\t',   '\x8e', '\xa0', '\xf0', '\xff', '\x1a'};
    const int pick = Draw(rng, 0, 23);
    const char byte =
        pick < 12 ? kinds[pick] : static_cast<char>(Draw(rng, 0, 255));
    bytes.insert(at, 1, byte);
  }
  if (Draw(rng, 0, 3) == 0) {
    const size_t line = bytes.find("\r\nPoint,");
    if (line != std::string::npos) bytes.insert(line, 300, 'x');
  }
}

// Runs `command`; its standard output, and whether it exited with 0.
bool RunCommand(const std::string& command, std::string& output) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.append(buffer, n);
  }
  return ::pclose(pipe) == 0;
}

// The bytes of `text`, written in base64.
std::string FromBase64(std::string_view text) {
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const char* digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(digits, c);
    if (c == '=' || at == nullptr) break;
    bits = bits << 6 | static_cast<uint32_t>(at - digits);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return out;
}

std::vector<std::string> Split(const std::string& row, char by) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (;;) {
    const size_t end = row.find(by, at);
    parts.push_back(row.substr(at, end - at));
    if (end == std::string::npos) return parts;
    at = end + 1;
  }
}

// A log entry as jq reads it back.
struct LoggedEntry {
  std::string node;  // "-" for null, else "=" and the address
  std::string point;
  std::string change;
  std::string old_line;
  std::string new_line;
};

// What jq prints of each line of the log: a case's marker, or an entry's
// node, point, change and lines, each in base64, tab-separated.
constexpr const char* kJqProgram =
    R"('if has("case") then "case" else [(if .node == null then "-" )"
    R"(else "=" + .node end), (.point | tostring), .change, )"
    R"((.old.line // ""), (.new.line // "")] | map(@base64) | join("\t") )"
    R"(end')";

// Whether `text`, an entry's text in the report, shows `line`, the log's:
// its whole line or, with `after_keyword`, the line after its first comma,
// cut where the report's line reaches 255 bytes.
bool Shows(const std::string& text, const std::string& line,
           bool after_keyword = true) {
  const std::string shown = Utf8(text);
  const bool cut = text.size() == 250;
  const size_t comma = line.find(',');
  const std::string wholes[] = {
      line, after_keyword && comma != std::string::npos ? line.substr(comma + 1)
                                                        : line};
  for (const std::string& whole : wholes) {
    if (cut ? whole.starts_with(shown) : whole == shown) return true;
  }
  return false;
}

// Whether the report's `shown` entry is the log's `logged` one.
void ExpectSameEntry(const ShownEntry& shown, const LoggedEntry& logged) {
  const std::string node =
      shown.header.empty() ? "-" : "=" + Utf8(AddressOf(shown.header));
  EXPECT_EQ(logged.node, node);
  if (shown.kind == "del") {
    EXPECT_EQ(logged.change, "deleted");
    EXPECT_TRUE(Shows(shown.old_text, logged.old_line))
        << logged.old_line << " shown as " << shown.old_text;
  } else if (shown.kind == "new") {
    EXPECT_EQ(logged.change, "new");
    EXPECT_TRUE(Shows(shown.new_text, logged.new_line))
        << logged.new_line << " shown as " << shown.new_text;
  } else if (logged.change == "node") {
    EXPECT_EQ(logged.point, "null");
    EXPECT_TRUE(Shows(shown.old_text, logged.old_line, false));
    EXPECT_TRUE(Shows(shown.new_text, logged.new_line, false));
    EXPECT_EQ(logged.old_line.substr(0, 1), "B");
  } else {
    EXPECT_EQ(logged.change, "changed");
    EXPECT_TRUE(Shows(shown.old_text, logged.old_line))
        << logged.old_line << " shown as " << shown.old_text;
    EXPECT_TRUE(Shows(shown.new_text, logged.new_line))
        << logged.new_line << " shown as " << shown.new_text;
  }
  if (logged.change != "node") {
    const std::string& line =
        logged.change == "deleted" ? logged.old_line : logged.new_line;
    // The number is read from the field's ASCII digits, which UTF-8 keeps.
    EXPECT_EQ(logged.point, std::to_string(PointNumber(line)));
  }
}

void TakeEntry(void* log, const ReportEntry& entry) {
  WriteLogEntry(*static_cast<TextFile*>(log), entry);
}

TEST(ChangeLogPropertyTest, TheLogHoldsTheReportsEntriesAndParses) {
  std::vector<std::vector<ShownEntry>> cases;
  std::string logs;
  for (const PropertyRound& round : kPropertyRounds) {
    const int seeds = round.seeds / 3 + 1;
    for (int seed = 0; seed < seeds; ++seed) {
      std::mt19937 rng(seed + 3300);
      const auto [before, after] = RandomPair(rng, round.shape, seed);
      const FormList old_list = WithStatuses(before, nullptr);
      const FormList new_list = WithStatuses(after, &rng);
      for (Form form :
           {Form::kPointClosed, Form::kStatusKeywords, Form::kStandard}) {
        std::string old_bytes = FormBytes(old_list, form, rng, false);
        std::string new_bytes = FormBytes(new_list, form, rng, false);
        // Now and then the node's own fields on a Boss line, or changed.
        if (Draw(rng, 0, 1) == 0) {
          const size_t boss = new_bytes.find("\r\nBoss,");
          const size_t end = new_bytes.find("\r\n", boss + 2);
          if (boss != std::string::npos && end != std::string::npos) {
            new_bytes.insert(end, ",Moved_BBS,Town");
          }
        }
        Spoil(old_bytes, rng);
        Spoil(new_bytes, rng);
        ListPair pair(old_bytes, new_bytes);
        TextFile log{pair.disk.io};
        CreateForWriting(log, "log.jsonl");
        SysopLookup no_sysops;
        CompareLists(pair.old_list, pair.new_list, pair.report, no_sysops,
                     LineChecks::kNone, {TakeEntry, &log});
        cases.push_back(ReportEntries(ReportOf(pair)));
        logs += "{\"case\":" + std::to_string(cases.size()) + "}\n";
        logs += CloseAndRead(pair.disk, log, "log.jsonl");
      }
    }
  }
  ScratchDir dir;
  const std::string file = dir.Write("log.jsonl", logs);
  std::string ignored;
  ASSERT_TRUE(
      RunCommand("iconv -f UTF-8 -t UTF-8 " + file + " >/dev/null", ignored))
      << "the log is not UTF-8";
  std::string rows;
  ASSERT_TRUE(RunCommand("jq -r " + std::string(kJqProgram) + " " + file, rows))
      << "jq cannot read the log (is jq installed?)";
  std::vector<std::vector<LoggedEntry>> logged;
  for (const std::string& row : Split(rows, '\n')) {
    if (row == "case") {
      logged.emplace_back();
      continue;
    }
    if (row.empty()) continue;
    const std::vector<std::string> f = Split(row, '\t');
    ASSERT_EQ(f.size(), 5u) << row;
    ASSERT_FALSE(logged.empty());
    logged.back().push_back({FromBase64(f[0]), FromBase64(f[1]),
                             FromBase64(f[2]), FromBase64(f[3]),
                             FromBase64(f[4])});
  }
  ASSERT_EQ(logged.size(), cases.size());
  size_t entries = 0;
  for (size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE("case " + std::to_string(c + 1));
    ASSERT_EQ(logged[c].size(), cases[c].size());
    for (size_t i = 0; i < cases[c].size(); ++i) {
      SCOPED_TRACE("entry " + std::to_string(i + 1));
      ExpectSameEntry(cases[c][i], logged[c][i]);
    }
    entries += cases[c].size();
  }
  EXPECT_GT(entries, 1000u);
}

}  // namespace
}  // namespace quill
