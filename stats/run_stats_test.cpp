/*
 * Exercises whole runs of quill-stats and compares the exit code, standard output and standard
 * error with exact texts. RunWith builds the argument list, captures both streams in memory and
 * returns them as an Outcome. Input files and charts live in a ScratchDir made by each test that
 * needs one. The expected rows and messages are spelled out in full, so a change of wording or
 * column width has to be made here as well.
 */
#include "stats/run_stats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/test_scratch_dir.h"
#include "platform/version.h"
#include "report/test_example_record.h"

namespace quill {
namespace {

// What one run of quill-stats gave.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// Collects what is written to a stream in memory.
struct Capture {
  // The order of these fields matters: open_memstream gets the addresses of `data` and `size`, so
  // both must be initialized before `file`. For the same reason a Capture must not be copied or
  // moved while its stream is open.
  char* data = nullptr;
  size_t size = 0;
  std::FILE* file = open_memstream(&data, &size);
  // Call it exactly once: it closes the stream and frees the buffer. `data` and `size` are brought
  // up to date by the fclose, so they are read only after it, and the size is passed on so that
  // zero bytes would survive.
  std::string Close() {
    std::fclose(file);
    std::string text(data, size);
    std::free(data);
    return text;
  }
};

Outcome RunWith(std::vector<std::string> args) {
  args.insert(args.begin(), "quill-stats");
  std::vector<const char*> argv;
  // The pointers lead into the strings of `args`, which must not change from here until the run is
  // over.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  Capture out, err;
  const int code =
      RunStats(static_cast<int>(argv.size()), argv.data(), out.file, err.file);
  return {code, out.Close(), err.Close()};
}

const std::string kRecord = kExampleRecordLine;

TEST(RunStatsTest, PrintsTheTableAndWarnsAboutSkippedLines) {
  ScratchDir dir;
  const std::string file =
      dir.Write("stat.dat", kRecord + "\r\nbroken\r\n" + kRecord + "\x1A");
  const Outcome outcome = RunWith({file});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.err,
            "quill-stats: " + file + ":2: skipped: no counts after the date\n");
  // Both rows come from the same record, so the points changed by 0 from the first to the second;
  // the first row has no predecessor and shows "-".
  EXPECT_EQ(outcome.out,
            "date        nodes     points  real points  deleted  new  changed"
            "  points +/-\n"
            "12/19/00  120/121  1500/1510      900/905        3   13        7"
            "           -\n"
            "12/19/00  120/121  1500/1510      900/905        3   13        7"
            "           0\n");
}

TEST(RunStatsTest, CsvAndChart) {
  ScratchDir dir;
  const std::string file = dir.Write("stat.dat", kRecord + "\r\n");
  // Asking for both shows that the chart is an addition: the CSV still goes to standard output.
  const Outcome outcome = RunWith({"--csv", "--svg", dir.File("c.svg"), file});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out,
            "date,nodes_old,nodes_new,points_old,points_new,real_points_old,"
            "real_points_new,deleted,new,changed\n"
            "12/19/00,120,121,1500,1510,900,905,3,13,7\n");
  const std::string svg = dir.Read("c.svg");
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 40);
  // The title names the file, not the directory it is in.
  EXPECT_NE(svg.find("<title>Statistics of stat.dat</title>"),
            std::string::npos);
}

TEST(RunStatsTest, HelpAndVersion) {
  Outcome outcome = RunWith({"--version"});
  EXPECT_EQ(outcome.code, 0);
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
  ScratchDir dir;
  const std::string good = dir.Write("stat.dat", kRecord + "\r\n");
  const std::string svg = dir.File("c.svg");
  const std::string help = RunWith({"--help"}).out;
  struct Case {
    const char* named;  // as --help shows it
    std::vector<std::string> args;
  };
  // The surrounding spaces, comma or line end pin each name to its place in the help; a bare "--"
  // would be found inside "--csv" as well.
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
    // Running the option as well proves that the parser accepts it, since an unknown one would
    // give 2.
    EXPECT_EQ(RunWith(c.args).code, 0) << c.named;
  }
}

TEST(RunStatsTest, FailuresGoToStandardErrorWithAnExitCode) {
  ScratchDir dir;
  const std::string good = dir.Write("stat.dat", kRecord + "\r\n");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  // Bad command lines give 2 and add the hint about --help; files that cannot be read or written
  // give 1 and name the path with the system's reason.
  const Case cases[] = {
      {{"--bogus", good},
       2,
       "quill-stats: unknown option '--bogus'\n"
       "Try 'quill-stats --help' for more information.\n"},
      {{},
       2,
       "quill-stats: no statistics file given\n"
       "Try 'quill-stats --help' for more information.\n"},
      {{dir.File("missing.dat")},
       1,
       "quill-stats: cannot read " + dir.File("missing.dat") +
           ": No such file or directory\n"},
      {{dir.path},
       1,
       "quill-stats: cannot read " + dir.path + ": Is a directory\n"},
      {{"--svg", dir.File("no/such/dir/c.svg"), good},
       1,
       "quill-stats: cannot write " + dir.File("no/such/dir/c.svg") +
           ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunWith(c.args);
    EXPECT_EQ(outcome.code, c.code) << c.err;
    EXPECT_EQ(outcome.err, c.err);
    // Holds for the chart case too, although its statistics file is good: the table is printed
    // only after the chart has been written.
    EXPECT_EQ(outcome.out, "");
  }
}

TEST(RunStatsTest, AFullStandardOutputIsAFailure) {
  // On Linux this device can be opened, but writing to it fails with "No space left on device".
  // Systems without it skip the test.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  const std::string file = dir.Write("stat.dat", kRecord + "\r\n");
  const char* argv[] = {"quill-stats", file.c_str()};
  Capture err;
  // Reading the file works here, so the 1 can come only from the output that could not be written.
  EXPECT_EQ(RunStats(2, argv, full, err.file), 1);
  std::fclose(full);
  EXPECT_EQ(err.Close(),
            "quill-stats: cannot write standard output: No space left on "
            "device\n");
}

}  // namespace
}  // namespace quill
