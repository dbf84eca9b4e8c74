#include "stats/run_stats.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/version.h"
#include "stats/csv.h"
#include "stats/history.h"
#include "stats/options.h"
#include "stats/svg_chart.h"
#include "stats/table.h"

namespace quill {
namespace {

constexpr const char kProgram[] = "quill-stats";

constexpr const char kUsage[] =
    "Usage: quill-stats [OPTION]... STATFILE\n"
    "Show the statistics file that quill appends a record to on every run:\n"
    "one row per run, oldest first, with the nodes, points and real points\n"
    "of the old and the new list and the points deleted, new and changed.\n"
    "\n"
    "  --csv              print the records as CSV instead of the table\n"
    "  --svg FILE, --svg=FILE\n"
    "                     also draw the records as an SVG chart into FILE, a\n"
    "                     panel each for the nodes, the points and the real\n"
    "                     points of the new lists and one for the points\n"
    "                     deleted, new and changed in each run; the axes of\n"
    "                     the counts are fitted to their values, the axis of\n"
    "                     the changes starts at 0\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n"
    "  --                 end the options: a STATFILE after it may begin\n"
    "                     with '-'\n"
    "\n"
    "STATFILE '-' reads standard input. A line that is no record is skipped\n"
    "with a warning on standard error. Exit status: 0 when done, 1 when a\n"
    "file cannot be read or written, 2 for a bad command line.\n";

// The last part of a path, for the chart's title.
std::string_view BaseName(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Writes `text` to `file`; false when the system takes it not all.
bool WriteAll(std::FILE* file, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

bool WriteChart(const std::string& path, std::string_view chart,
                std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(file, chart);
  int code = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    code = errno;
  }
  if (!ok) error = std::strerror(code);
  return ok;
}

}  // namespace

int RunStats(int argc, const char* const* argv, std::FILE* out,
             std::FILE* err) {
  StatsOptions options;
  std::string error;
  if (!ParseStatsOptions(argc, argv, options, error)) {
    std::fprintf(err, "%s: %s\nTry '%s --help' for more information.\n",
                 kProgram, error.c_str(), kProgram);
    return 2;
  }
  std::string text;
  if (options.help) {
    text = kUsage;
  } else if (options.version) {
    text = std::string(kProgram) + " " + std::string(kQuillVersion) + "\n";
  } else {
    std::string bytes;
    if (!LoadFileBytes(options.stat_path, bytes, error)) {
      std::fprintf(err, "%s: cannot read %s: %s\n", kProgram,
                   options.stat_path.c_str(), error.c_str());
      return 1;
    }
    const StatHistory history = ParseStatHistory(bytes);
    const std::string shown =
        options.stat_path == "-" ? "standard input" : options.stat_path;
    for (const StatWarning& warning : history.warnings) {
      std::fprintf(err, "%s: %s:%d: %s\n", kProgram, shown.c_str(),
                   warning.line_number, warning.text.c_str());
    }
    if (!options.svg_path.empty()) {
      const std::string title =
          "Statistics of " + std::string(options.stat_path == "-"
                                             ? std::string_view(shown)
                                             : BaseName(shown));
      if (!WriteChart(options.svg_path, RenderStatChart(history.records, title),
                      error)) {
        std::fprintf(err, "%s: cannot write %s: %s\n", kProgram,
                     options.svg_path.c_str(), error.c_str());
        return 1;
      }
    }
    text = options.csv ? FormatStatCsv(history.records)
                       : FormatStatTable(history.records);
  }
  if (!WriteAll(out, text) || std::fflush(out) != 0) {
    std::fprintf(err, "%s: cannot write standard output: %s\n", kProgram,
                 std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace quill
