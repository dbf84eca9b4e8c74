#include "driver/run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/one_processor.h"
#include "platform/scratch_dir.h"
#include "platform/worker.h"

namespace quill {
namespace {

TEST(ElapsedMsTest, ARunThatPassesMidnightKeepsItsRealLength) {
  struct Case {
    int32_t start_ms, now_ms, elapsed_ms;
  };
  constexpr int32_t kDay = 86400000;
  const Case cases[] = {
      {1000, 1120, 120},           {5000, 5000, 0},
      {kDay - 10, 10, 20},         {kDay - 1500, 0, 1500},
      {43200000, 43212500, 12500},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ElapsedMs(c.start_ms, c.now_ms), c.elapsed_ms)
        << c.start_ms << " -> " << c.now_ms;
  }
}

// Runs quill in this process, in `dir`, with `args` after the program name
// and its console going to the file "console" there; the exit code.
int RunInProcess(const ScratchDir& dir, std::vector<std::string> args) {
  std::vector<char*> argv;
  std::string program = "quill";
  argv.push_back(program.data());
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  char here[4096];
  if (::getcwd(here, sizeof here) == nullptr) return -1;
  int saved_out = ::dup(1);
  int console = ::open(dir.File("console").c_str(),
                       O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ::dup2(console, 1);
  ::close(console);
  // The run installs its signal handlers; the test process gets its own
  // back afterwards.
  const int kSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP,  SIGSEGV,
                          SIGBUS, SIGILL,  SIGFPE,  SIGPIPE, SIGXFSZ};
  struct sigaction saved[std::size(kSignals)];
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    ::sigaction(kSignals[i], nullptr, &saved[i]);
  }
  int code = -1;
  if (::chdir(dir.path.c_str()) == 0) {
    code =
        RunQuill(SystemFiles(), static_cast<int>(args.size()) + 1, argv.data());
  }
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    ::sigaction(kSignals[i], &saved[i], nullptr);
  }
  ::dup2(saved_out, 1);
  ::close(saved_out);
  if (::chdir(here) != 0) return -1;
  return code;
}

TEST(RunQuillTest, EveryEndReturnsItsExitCodeToTheCaller) {
  const std::string banner = "\r\nQuillon/OS2 v0.1.7\r\n\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* config;  // nullptr: no quill.cfg
    int exit_code;
    std::string console_start;
  } cases[] = {
      {"usage",
       {"-?"},
       nullptr,
       kExitComplete,
       banner + " Usage: quill [config]\r\n"},
      {"no configuration",
       {},
       nullptr,
       kExitStopped,
       banner + " Error! Unable to open quill.cfg\r\n"},
      {"missing keyword",
       {},
       "OLDPOINTLIST old.pnt\r\n",
       kExitStopped,
       banner + " Error! Missing NEWPOINTLIST in quill.cfg\r\n"},
      {"completed",
       {},
       "OLDPOINTLIST old.pnt\r\nNEWPOINTLIST new.pnt\r\nOUTFILE r.txt\r\n",
       kExitComplete,
       banner + " Please, wait... Complete ["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("old.pnt", "Boss,2:5020/1\r\n");
    dir.Write("new.pnt", "Boss,2:5020/1\r\n");
    if (c.config != nullptr) dir.Write("quill.cfg", c.config);
    EXPECT_EQ(RunInProcess(dir, c.args), c.exit_code);
    EXPECT_EQ(dir.Read("console").substr(0, c.console_start.size()),
              c.console_start);
  }
}

// A list of `nets` nets of 50 nodes with `points` points each, each node
// closed by a comment line; in the `edition` 1 every point's speed differs
// from edition 0.
std::string BigList(int nets, int points, int edition) {
  std::string text;
  for (int net = 1; net <= nets; ++net) {
    for (int node = 1; node <= 50; ++node) {
      text += "Boss,2:" + std::to_string(1000 + net) + "/" +
              std::to_string(100 + node) + "\r\n";
      for (int p = 1; p <= points; ++p) {
        text += "Point," + std::to_string(p) + ",Station,Town,Sysop_" +
                std::to_string(p % 13) + ",-Unpublished-," +
                (edition ? "9600" : "2400") + ",XA\r\n";
      }
      text += ";\r\n";
    }
  }
  return text;
}

// One run of quill in this process, in `dir`, on the configuration
// `config`, its console caught in `console`; the exit code.
int RunHere(const ScratchDir& dir, const std::string& config,
            std::string& console) {
  dir.Write("quill.cfg", config);
  int exit_code = RunInProcess(dir, {});
  console = dir.Read("console");
  return exit_code;
}

// The configuration of a run on OLD.PNT and NEW.PNT, with `more` lines.
std::string BigConfig(const std::string& more) {
  return "OLDPOINTLIST OLD.PNT\r\nNEWPOINTLIST NEW.PNT\r\n"
         "STATFILE STATS.DAT\r\n" +
         more + "COMPLETE.\r\n";
}

// A record of an earlier run.
const char kEarlierRecord[] =
    "12/19/00\x01"
    "1\x02"
    "1\x03"
    "2\x04"
    "2\x05"
    "0\x06"
    "0\x07"
    "1\x08"
    "1\x0b"
    "0\r\n";

// The stops that come while the lists are being counted on threads of their
// own: each ends the run with its line and code, appends no record and
// leaves no thread behind.
class StopWithThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (UsableCores() < 2) GTEST_SKIP() << "one processor: no thread runs";
    // 20 nets of 50 nodes of 100 points: 100,000 points, 7 MB a list.
    dir_.Write("OLD.PNT", BigList(20, 100, 0));
    dir_.Write("NEW.PNT", BigList(20, 100, 1));
    dir_.Write("STATS.DAT", kEarlierRecord);
  }
  void TearDown() override {
    EXPECT_EQ(RunningWorkers(), 0);
    EXPECT_EQ(dir_.Read("STATS.DAT"), kEarlierRecord);
  }

  ScratchDir dir_;
};

TEST_F(StopWithThreadsTest, TheSysopListRunsOut) {
  // The second changed node finds no line for its header.
  dir_.Write("SYSOPS.LST", "2:1001/101 The first node\r\n");
  std::string console;
  int code =
      RunHere(dir_, BigConfig("SYSOPLIST SYSOPS.LST\r\nOUTFILE REPORT.TXT\r\n"),
              console);
  EXPECT_EQ(code, kExitStopped);
  EXPECT_NE(console.find("Error! Unexpected end of SysopsList"),
            std::string::npos)
      << console;
}

TEST_F(StopWithThreadsTest, TheReportCannotBeWritten) {
  // Files of this process may not grow beyond 100 kB: the report, which
  // gets two entries for each of 100,000 points, fails during the merge.
  rlimit before;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  small.rlim_cur = 100000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string console;
  int code = RunHere(dir_, BigConfig("OUTFILE REPORT.TXT\r\n"), console);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
  EXPECT_EQ(code, kExitStopped);
  EXPECT_NE(console.find(" Error! Unable to write REPORT.TXT\r\n"),
            std::string::npos)
      << console;
}

TEST_F(StopWithThreadsTest, AListCannotBeRead) {
  // Reading a process's memory from offset 0 fails: nothing is mapped
  // there. The old list's thread is still counting when the merge stops.
  if (::access("/proc/self/mem", R_OK) != 0) GTEST_SKIP() << "no /proc";
  std::string console;
  int code = RunHere(dir_,
                     "OLDPOINTLIST OLD.PNT\r\nNEWPOINTLIST /proc/self/mem\r\n"
                     "STATFILE STATS.DAT\r\nOUTFILE REPORT.TXT\r\n"
                     "COMPLETE.\r\n",
                     console);
  EXPECT_EQ(code, kExitStopped);
  EXPECT_NE(console.find(" Error! Unable to read /PROC/SELF/MEM\r\n"),
            std::string::npos)
      << console;
}

TEST(RunWithThreadsTest, ACompletedRunCountsTheSameOnAnyNumberOfProcessors) {
  // On one processor the lists are read again after the comparison; on more,
  // each is counted on a thread of its own while it runs.
  for (bool one : {false, true}) {
    SCOPED_TRACE(one ? "one processor" : "every processor");
    ScratchDir dir;
    dir.Write("OLD.PNT", BigList(4, 30, 0));
    dir.Write("NEW.PNT", BigList(4, 30, 1));
    std::optional<OneProcessor> held;
    if (one) {
      held.emplace();
      ASSERT_TRUE(held->held);
    }
    std::string console;
    int code = RunHere(dir, BigConfig("OUTFILE REPORT.TXT\r\n"), console);
    held.reset();
    EXPECT_EQ(code, kExitComplete) << console;
    EXPECT_EQ(RunningWorkers(), 0);
    // 200 nodes and 6000 points in each list, 13 names in each of 4 nets,
    // and every point changed.
    const std::string record = dir.Read("STATS.DAT");
    ASSERT_GT(record.size(), 8u);
    EXPECT_EQ(record.substr(8),
              "\x01"
              "200\x02"
              "200\x03"
              "6000\x04"
              "6000\x05"
              "0\x06"
              "0\x07"
              "52\x08"
              "52\x0b"
              "6000\r\n");
  }
}

}  // namespace
}  // namespace quill
