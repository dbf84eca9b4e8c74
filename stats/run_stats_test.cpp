/*
 * Runs quill-stats from its arguments to its exit code and compares what lands on standard output
 * and standard error. RunWith builds the argument list, calls RunStats on a MemoryFiles and
 * returns an Outcome. The tests fill that file system first, with faults where a failure is
 * wanted, and read written charts back from it. Messages are compared in full, so a change of
 * wording in the program has to be made here too.
 */
#include "stats/run_stats.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/version.h"
#include "testing/example_record.h"
#include "testing/memory_files.h"

namespace quill {
namespace {

// What one run of quill-stats gave.
struct Outcome {
  // 0 for done, 1 for a file that fails, 2 for a bad command line.
  int code;
  std::string out;
  std::string err;
};

// Runs quill-stats with `args` on `files`.
Outcome RunWith(MemoryFiles& files, std::vector<std::string> args) {
  // Options are read after the program name, so the first place has to be taken.
  args.insert(args.begin(), "quill-stats");
  std::vector<const char*> argv;
  // The pointers lead into the strings of `args`, hence the loop by reference and no change to
  // `args` after this. No null pointer closes the list; argc alone tells its length.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  // Tests pass the same `files` to several runs, and each Outcome should hold the output of its
  // own run.
  files.standard_output.clear();
  files.standard_error.clear();
  const int code = RunStats(files, static_cast<int>(argv.size()), argv.data());
  // Applies to each run made through here, so the failing ones must close their files too.
  EXPECT_EQ(files.OpenHandles(), 0);
  return {code, files.standard_output, files.standard_error};
}

// For runs that need no file of their own, such as --help.
Outcome RunWith(std::vector<std::string> args) {
  MemoryFiles files;
  return RunWith(files, std::move(args));
}

const std::string kRecord = kExampleRecordLine;

TEST(RunStatsTest, PrintsTheTableAndWarnsAboutSkippedLines) {
  MemoryFiles files;
  // The bad line stands between two good ones, and byte 26 ends the last in place of a line end.
  // The run still prints both records and returns 0, with the warning kept apart on standard
  // error.
  files.Put("logs/stat.dat", kRecord + "\r\nbroken\r\n" + kRecord + "\x1A");
  const Outcome outcome = RunWith(files, {"logs/stat.dat"});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.err,
            "quill-stats: logs/stat.dat:2: skipped: no counts after the "
            "date\n");
  // The last column shows - in the first row, which has no record before it, and 0 in the second,
  // whose counts are the same.
  EXPECT_EQ(outcome.out,
            "date        nodes     points  real points  deleted  new  changed"
            "  points +/-\n"
            "12/19/00  120/121  1500/1510      900/905        3   13        7"
            "           -\n"
            "12/19/00  120/121  1500/1510      900/905        3   13        7"
            "           0\n");
}

TEST(RunStatsTest, ReadsStandardInputForADash) {
  MemoryFiles files;
  // The warning calls this input "standard input" rather than "-", and its line numbers start at 1
  // as for a file.
  files.standard_input = "x\n" + kRecord + "\n";
  const Outcome outcome = RunWith(files, {"--csv", "-"});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.err,
            "quill-stats: standard input:1: skipped: no counts after the "
            "date\n");
  EXPECT_EQ(outcome.out,
            "date,nodes_old,nodes_new,points_old,points_new,real_points_old,"
            "real_points_new,deleted,new,changed\n"
            "12/19/00,120,121,1500,1510,900,905,3,13,7\n");
}

TEST(RunStatsTest, CsvAndChart) {
  MemoryFiles files;
  files.Put("logs/stat.dat", kRecord + "\r\n");
  // An older file stands at the chart's path, so the check for "<?xml" at the very start also
  // shows that its content was replaced.
  files.Put("c.svg", "an older chart");
  const Outcome outcome =
      RunWith(files, {"--csv", "--svg", "c.svg", "logs/stat.dat"});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out,
            "date,nodes_old,nodes_new,points_old,points_new,real_points_old,"
            "real_points_new,deleted,new,changed\n"
            "12/19/00,120,121,1500,1510,900,905,3,13,7\n");
  const std::string svg = files.Get("c.svg");
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 40);
  // The title names the file, not the directory it is in.
  EXPECT_NE(svg.find("<title>Statistics of stat.dat</title>"),
            std::string::npos);
}

TEST(RunStatsTest, HelpAndVersion) {
  Outcome outcome = RunWith({"--version"});
  EXPECT_EQ(outcome.code, 0);
  // Built from QUILL_VERSION, so a new version number needs no change here.
  EXPECT_EQ(outcome.out, std::string("quill-stats ") + QUILL_VERSION + "\n");
  EXPECT_EQ(outcome.err, "");
  outcome = RunWith({"-h"});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_TRUE(
      outcome.out.starts_with("Usage: quill-stats [OPTION]... STATFILE\n"));
  EXPECT_EQ(outcome.err, "");
}

// Every option the command line takes is named in --help, in the form
// that is typed.
TEST(RunStatsTest, HelpNamesEveryOption) {
  MemoryFiles files;
  files.Put("stat.dat", kRecord + "\r\n");
  const std::string good = "stat.dat";
  const std::string svg = "c.svg";
  const std::string help = RunWith(files, {"--help"}).out;
  struct Case {
    // The spaces, comma or line end around a name tie the match to the place where help lists the
    // option, so a mention inside a sentence is less likely to satisfy it.
    const char* named;  // as --help shows it
    std::vector<std::string> args;
  };
  // The table is kept by hand: an option added to the program is not covered until it has a row
  // here. The two spellings of --svg have a row each.
  const Case cases[] = {
      {"  --csv ", {"--csv", good}},
      {"  --svg FILE,", {"--svg", svg, good}},
      {" --svg=FILE\n", {"--svg=" + svg, good}},
      {"  -h, --help ", {"-h"}},
      {"  -V, --version ", {"--version"}},
      {"  -- ", {"--", good}},
  };
  for (const Case& c : cases) {
    EXPECT_NE(help.find(c.named), std::string::npos) << c.named;
    // Running the option as well shows that what help names is also accepted.
    EXPECT_EQ(RunWith(files, c.args).code, 0) << c.named;
  }
}

TEST(RunStatsTest, FailuresGoToStandardErrorWithAnExitCode) {
  MemoryFiles files;
  // A readable statistics file, so that in the chart cases the chart is the one thing that can
  // fail.
  files.Put("stat.dat", kRecord + "\r\n");
  files.MakeDirectory("dir");
  files.Put("locked.svg", "");
  files.SetWritable("locked.svg", false);
  files.Put("failing.svg", "");
  // The write breaks off after 100 bytes, so opening the chart file works and the error comes
  // later, unlike with locked.svg.
  files.FailWritesAfter("failing.svg", 100, EIO);
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  // Command line errors return 2 and point to --help; file errors return 1 and give the system's
  // reason after the path as it was typed.
  const Case cases[] = {
      {{"--bogus", "stat.dat"},
       2,
       "quill-stats: unknown option '--bogus'\n"
       "Try 'quill-stats --help' for more information.\n"},
      {{},
       2,
       "quill-stats: no statistics file given\n"
       "Try 'quill-stats --help' for more information.\n"},
      {{"missing.dat"},
       1,
       "quill-stats: cannot read missing.dat: No such file or directory\n"},
      {{"dir"}, 1, "quill-stats: cannot read dir: Is a directory\n"},
      {{"--svg", "no/such/dir/c.svg", "stat.dat"},
       1,
       "quill-stats: cannot write no/such/dir/c.svg: No such file or "
       "directory\n"},
      {{"--svg", "locked.svg", "stat.dat"},
       1,
       "quill-stats: cannot write locked.svg: Permission denied\n"},
      {{"--svg", "failing.svg", "stat.dat"},
       1,
       "quill-stats: cannot write failing.svg: Input/output error\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunWith(files, c.args);
    EXPECT_EQ(outcome.code, c.code) << c.err;
    EXPECT_EQ(outcome.err, c.err);
    // Holds for the chart cases too: when the chart cannot be written, no table appears although
    // stat.dat was readable.
    EXPECT_EQ(outcome.out, "");
  }
  // After all the failed runs the statistics file still has its bytes.
  EXPECT_EQ(files.Get("stat.dat"), kRecord + "\r\n");
}

TEST(RunStatsTest, AFullStandardOutputIsAFailure) {
  MemoryFiles files;
  files.Put("stat.dat", kRecord + "\r\n");
  // The table itself cannot be delivered here, so the exit code and standard error are what is
  // left to tell the caller.
  files.FailStandardOutput(ENOSPC);
  const Outcome outcome = RunWith(files, {"stat.dat"});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.err,
            "quill-stats: cannot write standard output: No space left on "
            "device\n");
}

}  // namespace
}  // namespace quill
