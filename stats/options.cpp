/*
 * Walks the arguments once, filling the options and keeping the first error in `bad` instead of
 * stopping at it. That lets a later --help or --version win over an earlier mistake. The verdict
 * is given after the loop.
 */
#include "stats/options.h"

#include <string_view>

namespace quill {

bool ParseStatsOptions(int argc, const char* const* argv, StatsOptions& options,
                       std::string& error) {
  options = StatsOptions();
  bool have_file = false;
  bool options_ended = false;
  std::string bad;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // The size test lets "-" through as a file name and keeps front() off an empty argument.
    const bool is_option =
        !options_ended && arg.size() > 1 && arg.front() == '-';
    if (!is_option) {
      if (have_file && bad.empty()) bad = "more than one statistics file given";
      options.stat_path = arg;
      have_file = true;
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "-V" || arg == "--version") {
      options.version = true;
    } else if (arg == "--csv") {
      options.csv = true;
    } else if (arg == "--svg") {
      if (i + 1 >= argc) {
        if (bad.empty()) bad = "option '--svg' needs a file name";
      } else {
        // Takes the next argument whatever it looks like: "--svg --csv" sends the chart to a file
        // named "--csv" and leaves CSV output off.
        options.svg_path = argv[++i];
      }
    } else if (arg.starts_with("--svg=")) {
      options.svg_path = arg.substr(6);
      if (options.svg_path.empty() && bad.empty()) {
        bad = "option '--svg' needs a file name";
      }
    } else if (bad.empty()) {
      bad = "unknown option '" + std::string(arg) + "'";
    }
  }
  if (options.help || options.version) return true;
  // A missing file is reported only if nothing else was wrong, so "--bogus" alone is answered with
  // the unknown option.
  if (bad.empty() && !have_file) bad = "no statistics file given";
  if (!bad.empty()) {
    error = bad;
    return false;
  }
  return true;
}

}  // namespace quill
