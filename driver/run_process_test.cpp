// Whole runs of the quill program as a process: many runs on one statistics
// file, an interrupted run, a list compared with itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "report/report_texts.h"
#include "testing/pointlists.h"
#include "testing/quill_process.h"
#include "testing/scratch_dir.h"

namespace quill {
namespace {

const char kConfig[] =
    "OLDPOINTLIST old.pnt\r\nNEWPOINTLIST new.pnt\r\nOUTFILE report.txt\r\n"
    "STATFILE stats.dat\r\nCOMPLETE.\r\n";
const std::string kEarlierRecords = std::string(kExampleRecord) +
                                    "12/20/00\x01"
                                    "121\x02"
                                    "121\x03"
                                    "1510\x04"
                                    "1510\x05"
                                    "0\x06"
                                    "0\x07"
                                    "905\x08"
                                    "905\x0b"
                                    "1\r\n";

int RunQuillIn(const std::string& dir) { return RunQuillProcess(InDir(dir)); }

// Runs quill to its end as `launch` says, with its standard error into
// `errors`; its exit code, or -1.
int RunCollectingErrors(QuillLaunch launch, std::string& errors) {
  int err[2];
  if (::pipe2(err, O_CLOEXEC) != 0) return -1;
  launch.err_fd = err[1];
  const pid_t pid = StartQuill(launch);
  ::close(err[1]);
  errors = ReadUntil(err[0], std::string(1, '\0'));
  ::close(err[0]);
  return pid < 0 ? -1 : ExitCode(pid);
}

TEST(RunProcessTest, AThousandRunsAppendAThousandRecords) {
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  ScratchDir dir;
  dir.Write("old.pnt", kOldList);
  dir.Write("new.pnt", kNewList);
  dir.Write("quill.cfg", kConfig);
  // Only the byte 26 at its end is lost.
  dir.Write("stats.dat", std::string(kEarlierRecords) + "\x1a");
  constexpr int kRuns = 1000;
  for (int run = 0; run < kRuns; ++run) {
    ASSERT_EQ(RunQuillIn(dir.path), 0) << "run " << run;
  }
  std::string stats = dir.Read("stats.dat");
  const std::string earlier = kEarlierRecords;
  ASSERT_EQ(stats.substr(0, earlier.size()), earlier);
  // Nodes 1/1, points 1/2, none deleted, one new, real points 1/2, none
  // changed; the date is the day of the runs.
  const std::string date = stats.substr(earlier.size(), 8);
  ASSERT_EQ(date.size(), 8u);
  EXPECT_EQ(date[2], '/');
  EXPECT_EQ(date[5], '/');
  const std::string record = date + kListsRecordAfterDate;
  std::string want = earlier;
  for (int run = 0; run < kRuns; ++run) want += record;
  EXPECT_EQ(stats.size(), want.size());
  EXPECT_TRUE(stats == want);
}

TEST(RunProcessTest, AnInterruptedRunLeavesTheStatisticsIntact) {
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  struct Case {
    int signal;
    const char* text;
  } cases[] = {
      {SIGINT, "\r\nControl-C hit."},
      {SIGTERM, "\r\nTerminated."},
      {SIGHUP, "\r\nHangup."},
  };
  for (const Case& c : cases) {
    for (bool history_before : {true, false}) {
      SCOPED_TRACE(std::string(c.text) +
                   (history_before ? "" : ", no history"));
      ScratchDir dir;
      dir.Write("old.pnt", kOldList);
      dir.Write("quill.cfg", kConfig);
      if (history_before) dir.Write("stats.dat", kEarlierRecords);
      // Last week's report, which the run writes its new one beside.
      const std::string last_week = "last week's report\r\n";
      dir.Write("REPORT.TXT", last_week);
      // The new list is a FIFO whose writer (this test) sends nothing, so the
      // comparison waits for it until the signal comes.
      std::string fifo = dir.File("new.pnt");
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
      int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(writer, 0);
      int exit_code = 0;
      std::string console = InterruptQuill(dir.path, c.signal, exit_code);
      EXPECT_EQ(exit_code, 1);
      ::close(writer);

      const std::string head =
          "\r\nQuillon/OS2 v0.1.7\r\n\r\n Please, wait... Exception ";
      EXPECT_EQ(console.substr(0, head.size()), head) << console;
      const std::string tail = c.text;
      ASSERT_GE(console.size(), tail.size());
      EXPECT_EQ(console.substr(console.size() - tail.size()), tail) << console;
      // Last week's report as it was, and nothing new beside it.
      EXPECT_EQ(dir.Read("REPORT.TXT"), last_week);
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
        names.push_back(entry.path().filename().string());
      }
      std::sort(names.begin(), names.end());
      std::vector<std::string> want = {"REPORT.TXT", "new.pnt", "old.pnt",
                                       "quill.cfg"};
      if (history_before) want.push_back("stats.dat");
      EXPECT_EQ(names, want);
      // A history this run would have made is made only with its record.
      struct stat st;
      if (history_before) {
        EXPECT_EQ(dir.Read("stats.dat"), kEarlierRecords);
      } else {
        EXPECT_NE(::stat(dir.File("STATS.DAT").c_str(), &st), 0);
        EXPECT_NE(::stat(dir.File("stats.dat").c_str(), &st), 0);
      }
    }
  }
}

TEST(RunProcessTest, AHistoryOverTheFileSizeLimitStaysAsItWas) {
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  // A history of 2,755 bytes ending in a byte 26 and a record after it,
  // under a limit of 2 KiB: the record cannot go in, and nothing of the
  // file may be lost on the way.
  std::string history = std::string(2720 - kEarlierRecords.size(), ';');
  history = kEarlierRecords + history + "\x1a";
  history += std::string(kExampleRecord);
  history.resize(2755, ' ');
  ScratchDir dir;
  dir.Write("old.pnt", kOldList);
  dir.Write("new.pnt", kNewList);
  dir.Write("quill.cfg", kConfig);
  dir.Write("stats.dat", history);
  QuillLaunch launch = InDir(dir.path);
  launch.file_size_limit = 2048;
  std::string errors;
  EXPECT_EQ(RunCollectingErrors(launch, errors), 2);
  EXPECT_EQ(errors, "quill: stats.dat: File too large\n");
  EXPECT_TRUE(dir.Read("stats.dat") == history);
}

TEST(RunProcessTest, ManyOutfileLinesLeaveDescriptorsToKeepLastWeeksReport) {
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  // Forty OUTFILE lines under a limit of 32 open files: the reports of the
  // earlier lines are closed as before, so the last one is still written
  // beside last week's.
  ScratchDir dir;
  dir.Write("old.pnt", kOldList);
  dir.Write("new.pnt", kNewList);
  std::string config = "OLDPOINTLIST old.pnt\r\nNEWPOINTLIST new.pnt\r\n";
  for (int i = 1; i <= 40; ++i) {
    config += "OUTFILE r" + std::to_string(i) + ".txt\r\n";
  }
  dir.Write("quill.cfg", config + "STATFILE stats.dat\r\nCOMPLETE.\r\n");
  dir.Write("stats.dat", kEarlierRecords);
  dir.Write("R40.TXT", "last week's report\r\n");
  QuillLaunch launch = InDir(dir.path);
  launch.open_files_limit = 32;
  std::string errors;
  EXPECT_EQ(RunCollectingErrors(launch, errors), 0);
  EXPECT_EQ(errors, "");
  EXPECT_NE(dir.Read("R40.TXT").find("Boss,2:5020/1"), std::string::npos);
}

// Waits, ten seconds at most, until process `pid` waits for a file lock.
bool WaitUntilWaitingForALock(pid_t pid) {
  const std::string waiting =
      " -> FLOCK  ADVISORY  WRITE " + std::to_string(pid) + " ";
  for (int tries = 0; tries < 1000; ++tries) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      if (line.find(waiting) != std::string::npos) return true;
    }
    ::usleep(10 * 1000);
  }
  return false;
}

TEST(RunProcessTest, AnInterruptionWhileTheHistoryIsLockedByAnotherEndsTheRun) {
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  // Another holder of the history's lock (another run, a keeper's tool)
  // keeps this run waiting before its record: a signal then still ends it,
  // with the history and last week's report as they were.
  ScratchDir dir;
  dir.Write("old.pnt", kOldList);
  dir.Write("new.pnt", kNewList);
  dir.Write("quill.cfg", kConfig);
  dir.Write("stats.dat", kEarlierRecords);
  const std::string last_week = "last week's report\r\n";
  dir.Write("REPORT.TXT", last_week);
  const int held = ::open(dir.File("stats.dat").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  QuillLaunch launch = InDir(dir.path);
  launch.out_fd = out[1];
  launch.to_interrupt = true;
  const pid_t pid = StartQuill(launch);
  ::close(out[1]);
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(WaitUntilWaitingForALock(pid));
  EXPECT_EQ(dir.Read("REPORT.TXT"), last_week);
  ::kill(pid, SIGTERM);
  int status = 0;
  pid_t ended = 0;
  for (int tries = 0; tries < 500 && ended == 0; ++tries) {
    ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == 0) ::usleep(10 * 1000);
  }
  ::close(held);  // lets a run that did not end go on
  if (ended == 0) ended = ::waitpid(pid, &status, 0);
  const std::string console = ReadUntil(out[0], "\x01never");
  ::close(out[0]);
  ASSERT_EQ(ended, pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << console;
  const std::string tail = "\r\nTerminated.";
  ASSERT_GE(console.size(), tail.size());
  EXPECT_EQ(console.substr(console.size() - tail.size()), tail) << console;
  EXPECT_EQ(dir.Read("stats.dat"), kEarlierRecords);
  EXPECT_EQ(dir.Read("REPORT.TXT"), last_week);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"REPORT.TXT", "new.pnt", "old.pnt",
                                             "quill.cfg", "stats.dat"}));
}

// Waits, ten seconds at most, until process `pid` has the file `path` open.
bool WaitUntilOpen(pid_t pid, const std::string& path) {
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real) == nullptr) return false;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
  for (int tries = 0; tries < 1000; ++tries) {
    for (int fd = 3; fd < 64; ++fd) {
      char target[PATH_MAX];
      const ssize_t n = ::readlink((fds + std::to_string(fd)).c_str(), target,
                                   sizeof target - 1);
      if (n > 0 && std::string(target, static_cast<size_t>(n)) == real) {
        return true;
      }
    }
    ::usleep(10 * 1000);
  }
  return false;
}

TEST(RunProcessTest, AListChangedWhileTheRunWaitsBeforeTheHeadStopsIt) {
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  // The old list is open when the run waits for the new one, a FIFO: what
  // is appended to the old list meanwhile is a change during the run.
  ScratchDir dir;
  dir.Write("old.pnt", kOldList);
  dir.Write("quill.cfg", kConfig);
  dir.Write("stats.dat", kEarlierRecords);
  const std::string fifo = dir.File("new.pnt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  int err[2];
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  QuillLaunch launch = InDir(dir.path);
  launch.err_fd = err[1];
  const pid_t pid = StartQuill(launch);
  ::close(err[1]);
  // quill opens the old list, then waits for the FIFO's writer.
  ASSERT_TRUE(WaitUntilOpen(pid, dir.File("old.pnt")));
  const std::string later = std::string(kOldList) + "Boss,2:5020/9\r\n";
  dir.Write("old.pnt", later);
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, kNewList, sizeof kNewList - 1),
            static_cast<ssize_t>(sizeof kNewList - 1));
  ::close(writer);
  const std::string errors = ReadUntil(err[0], std::string(1, '\0'));
  ::close(err[0]);
  EXPECT_EQ(ExitCode(pid), 2);
  EXPECT_NE(errors.find("old.pnt: changed while it was read"),
            std::string::npos)
      << errors;
  EXPECT_EQ(dir.Read("stats.dat"), kEarlierRecords);
}

TEST(RunProcessTest, AnInterruptionWhileTheListsAreCountedEndsEverything) {
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  // Lists of 200,000 points, counted on threads of their own, while the
  // comparison waits at the first changed node for the sysop list, a FIFO
  // whose writer (this test) sends nothing.
  ScratchDir dir;
  std::string old_list, new_list;
  for (int node = 1; node <= 2000; ++node) {
    std::string boss = "Boss,2:5020/" + std::to_string(node) + "\r\n";
    old_list += boss;
    new_list += boss;
    for (int p = 1; p <= 100; ++p) {
      std::string head = "Point," + std::to_string(p) + ",S,T,Sysop_" +
                         std::to_string(p % 17) + ",-Unpublished-,";
      old_list += head + "2400,XA\r\n";
      new_list += head + "9600,XA\r\n";
    }
    old_list += ";\r\n";
    new_list += ";\r\n";
  }
  dir.Write("old.pnt", old_list);
  dir.Write("new.pnt", new_list);
  dir.Write("quill.cfg",
            "OLDPOINTLIST old.pnt\r\nNEWPOINTLIST new.pnt\r\n"
            "SYSOPLIST sysops.lst\r\nOUTFILE report.txt\r\n"
            "STATFILE stats.dat\r\nCOMPLETE.\r\n");
  dir.Write("stats.dat", kEarlierRecords);
  std::string fifo = dir.File("sysops.lst");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    int exit_code = 0;
    std::string console = InterruptQuill(dir.path, signal, exit_code);
    EXPECT_EQ(exit_code, 1);
    const std::string head =
        "\r\nQuillon/OS2 v0.1.7\r\n\r\n Please, wait... Exception ";
    EXPECT_EQ(console.substr(0, head.size()), head) << console;
    EXPECT_EQ(console.find("Complete"), std::string::npos) << console;
    EXPECT_EQ(dir.Read("stats.dat"), kEarlierRecords);
  }
  ::close(writer);
}

TEST(RunProcessTest, AListAgainstItselfGivesTheNoChangesLine) {
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  const ListShape medium{.max_nodes = 60,
                         .max_points = 20,
                         .node_pool = 100,
                         .point_pool = 30,
                         .name_pool = 5};
  for (int seed = 0; seed < 20; ++seed) {
    std::mt19937 rng(seed);
    TestList list = RandomList(rng, seed % 2 ? medium : ListShape{});
    ScratchDir dir;
    dir.Write("old.pnt", ListBytes(list, rng));
    dir.Write("new.pnt", ListBytes(list, rng));
    dir.Write("quill.cfg",
              "OLDPOINTLIST old.pnt\r\nNEWPOINTLIST new.pnt\r\n"
              "OUTFILE report.txt\r\nCOMPLETE.\r\n");
    ASSERT_EQ(RunQuillIn(dir.path), 0);
    std::string report = dir.Read("REPORT.TXT");
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The head's last line, then at once the no-changes line and the totals.
    size_t new_line = report.find("New pointlist: ");
    ASSERT_NE(new_line, std::string::npos);
    size_t head_end = report.find("\r\n\r\n", new_line);
    ASSERT_NE(head_end, std::string::npos);
    EXPECT_EQ(
        report.substr(head_end + 4,
                      kNoChangesLine.size() + 4 + kTotalsTitle.size()),
        std::string(kNoChangesLine) + "\r\n\r\n" + std::string(kTotalsTitle));
  }
}

// True when this build runs under a sanitizer, whose shadow memory no
// address-space limit leaves room for.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

TEST(RunProcessTest, UnderAnAddressSpaceLimitMemoryRefusedIsACleanStop) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer needs the address space";
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  // One net of 5,400 nodes of 100 points, each with a sysop of its own:
  // each count's set of names grows to 64 MiB (32 MiB of keys, 32 MiB of
  // slots), which none of these limits leaves room for, whether the counts
  // run on threads of their own or, with no room for a thread's stack, on
  // the run's thread.
  std::string list;
  for (int node = 1000; node < 6400; ++node) {
    list += "Boss,2:5020/" + std::to_string(node) + "\r\n";
    for (int p = 1; p <= 100; ++p) {
      list += "Point," + std::to_string(p) + ",A,T,S" + std::to_string(node) +
              "_" + std::to_string(p) + ",1,1\r\n";
    }
  }
  ScratchDir dir;
  dir.Write("old.pnt", list);
  dir.Write("new.pnt", list);
  dir.Write("quill.cfg", kConfig);
  dir.Write("stats.dat", kEarlierRecords);
  for (long mib : {8, 16, 32, 48}) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    QuillLaunch launch = InDir(dir.path);
    launch.out_fd = out[1];
    launch.address_space_limit = mib << 20;
    pid_t pid = StartQuill(launch);
    ::close(out[1]);
    // The whole console: a NUL byte never comes.
    const std::string console = ReadUntil(out[0], std::string(1, '\0'));
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    // Which allocation is refused first depends on how the threads meet
    // (the count's set of names, as a rule); the stop is the memory stop.
    const std::string stop = " Error! Not enough memory to ";
    const size_t last_line = console.rfind("\r\n", console.size() - 3);
    ASSERT_NE(last_line, std::string::npos) << console;
    EXPECT_NE(console.find(stop, last_line + 2), std::string::npos) << console;
    EXPECT_EQ(console.substr(console.size() - 2), "\r\n");
    EXPECT_EQ(dir.Read("stats.dat"), kEarlierRecords);
  }
  // With room, the same run completes.
  QuillLaunch launch = InDir(dir.path);
  launch.address_space_limit = 1024L << 20;
  EXPECT_EQ(RunQuillProcess(launch), 0);
}

}  // namespace
}  // namespace quill
