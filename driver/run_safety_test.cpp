// Whole runs of the quill program under the faults of unattended use: runs
// at the same time on one statistics file, a full disk, a piped
// configuration and a console that cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "report/stat_record.h"
#include "testing/quill_process.h"
#include "testing/scratch_dir.h"

namespace quill {
namespace {

// A configuration comparing old.pnt with new.pnt into report.txt, with the
// record going to `stat_file`.
std::string Config(const std::string& stat_file) {
  return "OLDPOINTLIST old.pnt\r\nNEWPOINTLIST new.pnt\r\nOUTFILE "
         "report.txt\r\n"
         "STATFILE " +
         stat_file + "\r\nCOMPLETE.\r\n";
}

// The two small lists and their configuration in `dir`.
void WriteRun(const ScratchDir& dir, const std::string& stat_file) {
  dir.Write("old.pnt", kOldList);
  dir.Write("new.pnt", kNewList);
  dir.Write("quill.cfg", Config(stat_file));
}

// A new list of one node with `points` points of different sysops.
std::string ListOfPoints(int points) {
  std::string list = "Boss,2:5020/1\r\n";
  for (int i = 1; i <= points; ++i) {
    list += "Point," + std::to_string(i) + ",A,T,S" + std::to_string(i) +
            ",1,1\r\n";
  }
  return list;
}

// The lines of a statistics file, each without its CR LF; a last piece
// without a line end comes as a line of its own.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Two directories a/ and b/ whose runs write records of different lengths
// (1 and 120 new points) into ../stats.dat.
void WritePairOfRuns(const ScratchDir& dir) {
  for (const char* side : {"a", "b"}) {
    std::string sub = dir.File(side);
    ::mkdir(sub.c_str(), 0755);
    std::string prefix = std::string(side) + "/";
    dir.Write(prefix + "old.pnt", "Boss,2:5020/1\r\n");
    dir.Write(prefix + "new.pnt", ListOfPoints(side[0] == 'a' ? 1 : 120));
    dir.Write(prefix + "quill.cfg", Config("../stats.dat"));
  }
}

// Starts the runs of a/ and b/ together; false unless both complete.
bool RunPairTogether(const ScratchDir& dir) {
  pid_t a = StartQuill(InDir(dir.File("a")));
  pid_t b = StartQuill(InDir(dir.File("b")));
  int code_a = ExitCode(a), code_b = ExitCode(b);
  return code_a == 0 && code_b == 0;
}

// Counts the records of `stats` by their new points; every line must parse.
void CountRecords(const std::string& stats, int& ones, int& many, int& others) {
  for (const std::string& line : Lines(stats)) {
    StatRecord record;
    if (!ParseStatRecord(line, record)) {
      ++others;
      ADD_FAILURE() << "not a record: " << testing::PrintToString(line);
    } else if (record.values[kStatNew] == 1) {
      ++ones;
    } else if (record.values[kStatNew] == 120) {
      ++many;
    } else {
      ++others;
    }
  }
}

TEST(RunSafetyTest, RunsAtTheSameTimeCreatingTheHistoryBothGetTheirRecord) {
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  for (int trial = 0; trial < 24; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    ScratchDir dir;
    WritePairOfRuns(dir);
    ASSERT_TRUE(RunPairTogether(dir));
    int ones = 0, many = 0, others = 0;
    // Created under the upper-cased name of the configuration.
    CountRecords(dir.Read("STATS.DAT"), ones, many, others);
    EXPECT_EQ(ones, 1);
    EXPECT_EQ(many, 1);
    EXPECT_EQ(others, 0);
  }
}

TEST(RunSafetyTest, FiftyPairsAtTheSameTimeOnOneHistoryLoseNothing) {
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  ScratchDir dir;
  WritePairOfRuns(dir);
  // Ends with a byte 26, which the first record takes the place of.
  dir.Write("stats.dat", std::string(kExampleRecord) + "\x1a");
  constexpr int kPairs = 50;
  std::vector<pid_t> runs;
  for (int pair = 0; pair < kPairs; ++pair) {
    runs.push_back(StartQuill(InDir(dir.File("a"))));
    runs.push_back(StartQuill(InDir(dir.File("b"))));
  }
  for (pid_t pid : runs) EXPECT_EQ(ExitCode(pid), 0);
  std::string stats = dir.Read("stats.dat");
  ASSERT_EQ(stats.rfind(kExampleRecord, 0), 0u);
  int ones = 0, many = 0, others = 0;
  CountRecords(stats.substr(std::string_view(kExampleRecord).size()), ones,
               many, others);
  EXPECT_EQ(ones, kPairs);
  EXPECT_EQ(many, kPairs);
  EXPECT_EQ(others, 0);
}

// A run in `dir` whose console goes to a pipe; gives the console bytes.
std::string ConsoleOfRun(const ScratchDir& dir, int& exit_code,
                         long file_size_limit = -1) {
  int out[2];
  EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
  QuillLaunch launch = InDir(dir.path);
  launch.out_fd = out[1];
  launch.file_size_limit = file_size_limit;
  pid_t pid = StartQuill(launch);
  ::close(out[1]);
  std::string console = ReadUntil(out[0], "\x01never");
  ::close(out[0]);
  exit_code = ExitCode(pid);
  return console;
}

const char kUnwrittenStats[] =
    "\r\nQuillon/OS2 v0.1.7\r\n\r\n Please, wait...  Error! Unable to write "
    "STATS.DAT\r\n";

TEST(RunSafetyTest, AShortWriteOfTheRecordLeavesTheHistoryAsItWas) {
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  ScratchDir dir;
  WriteRun(dir, "stats.dat");
  // Far larger than the report, and ending in a byte 26 that the record
  // would take the place of.
  std::string history;
  for (int i = 0; i < 40; ++i) history += kExampleRecord;
  history += "\x1a";
  dir.Write("stats.dat", history);
  // The file may grow by a few bytes only: the record's one write falls
  // short.
  int exit_code = -1;
  std::string console =
      ConsoleOfRun(dir, exit_code, static_cast<long>(history.size()) + 5);
  EXPECT_EQ(exit_code, 2);
  EXPECT_EQ(console, kUnwrittenStats);
  EXPECT_TRUE(dir.Read("stats.dat") == history);
  // The next run appends its record where the byte 26 stood.
  console = ConsoleOfRun(dir, exit_code);
  EXPECT_EQ(exit_code, 0);
  std::vector<std::string> lines = Lines(dir.Read("stats.dat"));
  ASSERT_EQ(lines.size(), 41u);
  StatRecord record;
  EXPECT_TRUE(ParseStatRecord(lines.back(), record));
}

TEST(RunSafetyTest, AFullDiskLeavesTheHistoryAsItWas) {
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  ScratchDir dir;
  std::string disk = dir.File("disk");
  ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                 << "); the short write is tested without one";
  }
  // A history of whole pages, so that no page has room left; then the disk
  // is filled.
  std::string history;
  while (history.size() + std::string_view(kExampleRecord).size() <= 4096 - 2) {
    history += kExampleRecord;
  }
  history += std::string(4096 - 2 - history.size(), 'x') + "\r\n";
  dir.Write("disk/stats.dat", history);
  {
    int fill = ::open(dir.File("disk/fill").c_str(), O_WRONLY | O_CREAT, 0644);
    std::string block(4096, 'f');
    while (::write(fill, block.data(), block.size()) > 0) {
    }
    ::close(fill);
  }
  WriteRun(dir, "disk/stats.dat");
  int exit_code = -1;
  std::string console = ConsoleOfRun(dir, exit_code);
  std::string after = dir.Read("disk/stats.dat");
  ::umount2(disk.c_str(), MNT_DETACH);
  EXPECT_EQ(exit_code, 2);
  EXPECT_EQ(console,
            "\r\nQuillon/OS2 v0.1.7\r\n\r\n Please, wait...  Error! Unable to "
            "write DISK/STATS.DAT\r\n");
  EXPECT_TRUE(after == history);
}

// Runs quill in `dir` with `config` piped to its standard input, read as
// /dev/stdin; gives the exit code and the console in `console`.
int RunWithPipedConfig(const ScratchDir& dir, const std::string& config,
                       std::string& console) {
  int in[2], out[2];
  EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
  EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
  EXPECT_EQ(::write(in[1], config.data(), config.size()),
            static_cast<ssize_t>(config.size()));
  ::close(in[1]);
  QuillLaunch launch = InDir(dir.path);
  launch.args = {"/dev/stdin"};
  launch.in_fd = in[0];
  launch.out_fd = out[1];
  pid_t pid = StartQuill(launch);
  ::close(in[0]);
  ::close(out[1]);
  console = ReadUntil(out[0], "\x01never");
  ::close(out[0]);
  return ExitCode(pid);
}

TEST(RunSafetyTest, APipedConfigurationNeverWritesOverAList) {
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  const std::string banner = "\r\nQuillon/OS2 v0.1.7\r\n\r\n";
  struct Case {
    const char* what;
    std::string config;
    std::string console;
  } cases[] = {
      {"report on the old list",
       "OLDPOINTLIST old.pnt\r\nNEWPOINTLIST new.pnt\r\nOUTFILE old.pnt\r\n"
       "COMPLETE.\r\n",
       banner + " Error! Unable to open OLD.PNT\r\n"},
      {"record into the new list",
       "OLDPOINTLIST old.pnt\r\nNEWPOINTLIST new.pnt\r\nOUTFILE report.txt\r\n"
       "STATFILE new.pnt\r\nCOMPLETE.\r\n",
       banner + " Please, wait...  Error! Unable to open NEW.PNT\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("old.pnt", kOldList);
    dir.Write("new.pnt", kNewList);
    std::string console;
    EXPECT_EQ(RunWithPipedConfig(dir, c.config, console), 2);
    EXPECT_EQ(console, c.console);
    EXPECT_EQ(dir.Read("old.pnt"), kOldList);
    EXPECT_EQ(dir.Read("new.pnt"), kNewList);
  }
  // A sound piped configuration is read like a file.
  ScratchDir dir;
  dir.Write("old.pnt", kOldList);
  dir.Write("new.pnt", kNewList);
  std::string console;
  EXPECT_EQ(RunWithPipedConfig(dir, Config("stats.dat"), console), 0);
  EXPECT_NE(console.find("Complete ["), std::string::npos) << console;
  EXPECT_EQ(Lines(dir.Read("STATS.DAT")).size(), 1u);
}

// The console is not what the run makes: with standard output holding
// nothing else, a complete run whose console is lost still completes.
TEST(RunSafetyTest, ADeadConsoleFailsNoCompleteRun) {
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  ScratchDir dir;
  WriteRun(dir, "stats.dat");
  ASSERT_EQ(RunQuillProcess(InDir(dir.path)), 0);
  const std::string report = dir.Read("REPORT.TXT");
  ASSERT_NE(report.find("Boss,2:5020/1"), std::string::npos);

  struct Case {
    const char* what;
    const char* cause;  // the end of the standard error line
  } cases[] = {
      {"full device", "No space left on device\n"},
      {"closed", "Bad file descriptor\n"},
      {"pipe without reader", "Broken pipe\n"},
  };
  int records = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(dir.File("REPORT.TXT").c_str());
    int err[2], dead[2];
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(dead, O_CLOEXEC), 0);
    ::close(dead[0]);
    QuillLaunch launch = InDir(dir.path);
    launch.err_fd = err[1];
    int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (std::string_view(c.what) == "full device") launch.out_fd = full;
    if (std::string_view(c.what) == "closed") launch.close_out = true;
    if (std::string_view(c.what) == "pipe without reader") {
      launch.out_fd = dead[1];
    }
    pid_t pid = StartQuill(launch);
    ::close(err[1]);
    ::close(dead[1]);
    ::close(full);
    std::string stderr_bytes = ReadUntil(err[0], "\x01never");
    ::close(err[0]);
    EXPECT_EQ(ExitCode(pid), 0);
    EXPECT_TRUE(dir.Read("REPORT.TXT") == report);
    EXPECT_EQ(Lines(dir.Read("STATS.DAT")).size(),
              static_cast<size_t>(++records));
    EXPECT_EQ(stderr_bytes, std::string("quill: standard output: ") + c.cause);
  }
}

}  // namespace
}  // namespace quill
