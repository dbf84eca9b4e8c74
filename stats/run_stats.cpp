/*
 * Carries out one run: parses the command line, loads and parses the statistics file, warns about
 * skipped lines, writes the chart if one is asked for, and prints the table or CSV last. Help and
 * version skip the reading and share that final write. Each failure is reported through Say and
 * ends the run with its exit code. Platform calls give 0 for success or an error number, which
 * strerror turns into text.
 */
#include "stats/run_stats.h"

#include <cstdint>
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

// The tests search this text for the option names together with the spaces and line ends around
// them, so changing the layout can break them.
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
  // "logs/stat.dat" has its last slash at 4, so the part from 5 on, "stat.dat", is returned; a
  // path without a slash comes back whole. The result is a view into `path` and must not outlive
  // it.
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A message on standard error, which has nowhere to tell of its own
// failure.
void Say(FileSystem& files, const std::string& message) {
  WriteAll(files, kStandardError, message);
}

// Returns true only if opening, emptying, writing and closing all succeeded; otherwise `error`
// gets the system's text for the first failure.
bool WriteChart(FileSystem& files, const std::string& path,
                std::string_view chart, std::string& error) {
  int handle = -1;
  int32_t code = files.Open(path, OpenMode::kWrite, handle);
  // A regular file is emptied first; a device or a pipe takes the chart.
  FileStatus status;
  // Emptying keeps the tail of a longer old file from following a shorter new chart. A failed
  // StatHandle is not an error here: `code` stays 0 and the chart is written without emptying.
  if (code == 0 && files.StatHandle(handle, status) == 0 &&
      status.kind == FileKind::kRegular) {
    code = files.Truncate(handle, 0);
    // The early return below does not close anything, so the handle has to be released here; after
    // a failed Open there is none to release.
    if (code != 0) files.Close(handle);
  }
  if (code != 0) {
    error = std::strerror(code);
    return false;
  }
  code = WriteAll(files, handle, chart);
  // Closes even after a failed write, so that the handle is not leaked. The write's error takes
  // precedence, but a failing close alone also counts, as some systems report a delayed write
  // error only then.
  const int32_t closed = files.Close(handle);
  if (code == 0) code = closed;
  if (code != 0) error = std::strerror(code);
  return code == 0;
}

}  // namespace

int RunStats(FileSystem& files, int argc, const char* const* argv) {
  const std::string program = kProgram;
  StatsOptions options;
  std::string error;
  if (!ParseStatsOptions(argc, argv, options, error)) {
    Say(files, program + ": " + error + "\nTry '" + program +
                   " --help' for more information.\n");
    return 2;
  }
  std::string text;
  // Help is tested first, so "-V -h" shows the help.
  if (options.help) {
    text = kUsage;
  } else if (options.version) {
    text = program + " " + std::string(kQuillVersion) + "\n";
  } else {
    std::string bytes;
    if (!LoadFileBytes(files, options.stat_path, bytes, error)) {
      Say(files,
          program + ": cannot read " + options.stat_path + ": " + error + "\n");
      return 1;
    }
    const StatHistory history = ParseStatHistory(bytes);
    const std::string shown =
        options.stat_path == "-" ? "standard input" : options.stat_path;
    // Warnings do not change the exit code: a file with bad lines still yields its good records
    // and 0.
    for (const StatWarning& warning : history.warnings) {
      Say(files, program + ": " + shown + ":" +
                     std::to_string(warning.line_number) + ": " + warning.text +
                     "\n");
    }
    if (!options.svg_path.empty()) {
      // Both arms of the conditional are views into `shown`, which outlives them; the outer
      // std::string makes the copy.
      const std::string title =
          "Statistics of " + std::string(options.stat_path == "-"
                                             ? std::string_view(shown)
                                             : BaseName(shown));
      // The chart is rendered in full before WriteChart opens the file, and written before the
      // table is printed, so a chart that cannot be written leaves standard output empty. Without
      // records there is still a chart, saying that there are none.
      if (!WriteChart(files, options.svg_path,
                      RenderStatChart(history.records, title), error)) {
        Say(files, program + ": cannot write " + options.svg_path + ": " +
                       error + "\n");
        return 1;
      }
    }
    text = options.csv ? FormatStatCsv(history.records)
                       : FormatStatTable(history.records);
  }
  if (const int32_t code = WriteAll(files, kStandardOutput, text); code != 0) {
    Say(files, program + ": cannot write standard output: " +
                   std::strerror(code) + "\n");
    return 1;
  }
  return 0;
}

}  // namespace quill
