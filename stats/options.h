// The command line of quill-stats.
#pragma once

#include <string>

namespace quill {

// What the command line asks for.
struct StatsOptions {
  bool help = false;
  bool version = false;
  bool csv = false;       // CSV on standard output instead of the table
  std::string svg_path;   // where the chart goes; empty for no chart
  std::string stat_path;  // the statistics file; "-" is standard input
};

// Reads the arguments after the program name: -h/--help, -V/--version,
// --csv, --svg FILE (or --svg=FILE), "--" to end the options, and one
// statistics file. False with a message in `error` for a bad command line;
// with --help or --version the rest is not checked.
bool ParseStatsOptions(int argc, const char* const* argv, StatsOptions& options,
                       std::string& error);

}  // namespace quill
