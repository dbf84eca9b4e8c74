// Whole runs of the quill program as a process on a hostile machine: names
// pointed elsewhere while it runs, standard outputs that are its inputs, a
// console nobody reads, and signals at every moment of a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/quill_process.h"
#include "testing/scratch_dir.h"

namespace quill {
namespace {

const std::string kBanner = "\r\nQuillon/OS2 v0.1.7\r\n\r\n";
// Writes the lists OLD.PNT and NEW.PNT, the history STATS.DAT and a
// configuration comparing them with `outputs` (OUTFILE and STATFILE lines)
// into `dir`; gives the configuration.
std::string WriteRun(const ScratchDir& dir, const std::string& outputs) {
  dir.Write("OLD.PNT", kOldList);
  dir.Write("NEW.PNT", kNewList);
  dir.Write("STATS.DAT", kExampleRecord);
  const std::string config =
      "OLDPOINTLIST OLD.PNT\r\nNEWPOINTLIST NEW.PNT\r\n" + outputs +
      "COMPLETE.\r\n";
  dir.Write("quill.cfg", config);
  return config;
}

// The outputs of a run that keeps its statistics.
const char kWithHistory[] = "OUTFILE REPORT.TXT\r\nSTATFILE STATS.DAT\r\n";

// Waits up to `limit_ms` for `pid` to end; its exit code, -1 when a signal
// ended it, -2 when it was still running (it is then killed).
int ExitWithin(pid_t pid, int limit_ms) {
  for (int waited = 0; waited < limit_ms; waited += 5) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::usleep(5000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -2;
}

// Everything readable on `fd` until its writers are gone.
std::string ReadAll(int fd) { return ReadUntil(fd, "\x01never"); }

// Points the link `link` at `target` in one step, through `temporary` and
// a rename. It takes no memory: another thread forks meanwhile, and its
// child must find no allocator lock held.
void PointLink(const char* temporary, const char* link, const char* target) {
  ::unlink(temporary);
  if (::symlink(target, temporary) == 0) ::rename(temporary, link);
}

TEST(RunHostileTest, ALinkPointedAtAnInputWhileQuillRunsNeverTakesAnOutput) {
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  // Each link goes back and forth between a name that cannot be created and
  // a list, as fast as it can, while quill runs again and again.
  struct Case {
    const char* what;
    const char* outputs;
    const char* link;
    const char* target;
  } cases[] = {
      {"the report", "OUTFILE REP.LNK\r\n", "REP.LNK", "OLD.PNT"},
      {"the statistics file", "OUTFILE REPORT.TXT\r\nSTATFILE STAT.LNK\r\n",
       "STAT.LNK", "NEW.PNT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteRun(dir, c.outputs);
    const std::string link = dir.File(c.link);
    const std::string temporary = link + ".new";
    const char* missing = "nodir/missing";
    PointLink(temporary.c_str(), link.c_str(), missing);
    std::atomic<bool> done{false};
    std::thread flipper([&] {
      while (!done) {
        PointLink(temporary.c_str(), link.c_str(), c.target);
        PointLink(temporary.c_str(), link.c_str(), missing);
      }
    });
    int changed = 0;
    for (int run = 0; run < 100 && changed == 0; ++run) {
      int code = RunQuillProcess(InDir(dir.path));
      EXPECT_TRUE(code == 0 || code == 2) << "run " << run << ": " << code;
      if (dir.Read("OLD.PNT") != kOldList || dir.Read("NEW.PNT") != kNewList) {
        changed = run + 1;
      }
    }
    done = true;
    flipper.join();
    EXPECT_EQ(changed, 0) << "a list changed in run " << changed;
  }
}

TEST(RunHostileTest, AStandardOutputThatIsAnInputGetsNothing) {
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  const std::string note =
      "one of the files this run reads or keeps its statistics in; quill "
      "writes nothing into it\n";
  struct Case {
    const char* what;
    const char* outputs;
    const char* file;  // appended to by standard output or error
    bool errors;       // standard error, not standard output
    std::string stderr_bytes;
  } cases[] = {
      {"output into the old list", "OUTFILE REPORT.TXT\r\n", "OLD.PNT", false,
       "quill: standard output: " + note},
      // Here the old list would be its own report, read back for ever.
      {"the report on standard output into the old list", "OUTFILE \r\n",
       "OLD.PNT", false, "quill: standard output: " + note},
      {"output into the configuration", "OUTFILE REPORT.TXT\r\n", "quill.cfg",
       false, "quill: standard output: " + note},
      {"output into the history",
       "OUTFILE REPORT.TXT\r\nSTATFILE STATS.DAT\r\n", "STATS.DAT", false,
       "quill: standard output: " + note},
      {"errors into the new list", "OUTFILE REPORT.TXT\r\n", "NEW.PNT", true,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const std::string config = WriteRun(dir, c.outputs);
    const std::string before = dir.Read(c.file);
    int into =
        ::open(dir.File(c.file).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(into, 0);
    int out[2], err[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    QuillLaunch launch = InDir(dir.path);
    launch.out_fd = c.errors ? out[1] : into;
    launch.err_fd = c.errors ? into : err[1];
    pid_t pid = StartQuill(launch);
    ::close(into);
    ::close(out[1]);
    ::close(err[1]);
    const std::string console = ReadAll(out[0]);
    const std::string stderr_bytes = ReadAll(err[0]);
    ::close(out[0]);
    ::close(err[0]);
    EXPECT_EQ(ExitWithin(pid, 10000), 2);
    // Compared whole, never shown: a faulty run can grow the file for ever.
    EXPECT_TRUE(dir.Read(c.file) == before) << c.file << " changed";
    EXPECT_EQ(stderr_bytes.substr(0, 500), c.stderr_bytes);
    // A refused standard error leaves the console alone; no output is
    // opened either way.
    EXPECT_EQ(console.substr(0, 500), c.errors ? kBanner : "");
    EXPECT_FALSE(std::ifstream(dir.File("REPORT.TXT")).good());
    EXPECT_TRUE(dir.Read("OLD.PNT") == kOldList);
    EXPECT_TRUE(dir.Read("NEW.PNT") == kNewList);
    EXPECT_TRUE(dir.Read("quill.cfg") == config);
    EXPECT_TRUE(dir.Read("STATS.DAT") == kExampleRecord);
  }
}

// Starts quill in `dir`, its console written into `console` (closed here),
// to be ended by a signal; its process id.
pid_t StartToInterrupt(const ScratchDir& dir, int console) {
  QuillLaunch launch = InDir(dir.path);
  launch.out_fd = console;
  launch.to_interrupt = true;
  pid_t pid = StartQuill(launch);
  ::close(console);
  return pid;
}

// Waits until `pid` sits in a write (or a second has passed).
void WaitUntilWriting(pid_t pid) {
  const std::string syscall = "/proc/" + std::to_string(pid) + "/syscall";
  for (int waited = 0; waited < 1000; waited += 5) {
    std::ifstream in(syscall);
    std::string number;
    if (in >> number && number == "1") return;  // write on x86-64
    ::usleep(5000);
  }
}

TEST(RunHostileTest, ASignalEndsARunWhoseConsoleNobodyReads) {
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  struct Case {
    const char* what;
    std::vector<int> signals;
  } cases[] = {
      {"SIGTERM", {SIGTERM}},
      {"SIGHUP", {SIGHUP}},
      {"SIGINT", {SIGINT}},
      {"SIGTERM twice", {SIGTERM, SIGTERM}},
      {"SIGHUP, then SIGINT", {SIGHUP, SIGINT}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteRun(dir, kWithHistory);
    // A pipe full to its last few bytes: the banner cannot go in.
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC | O_NONBLOCK), 0);
    char block[4096] = {};
    while (::write(out[1], block, sizeof block) > 0) {
    }
    while (::write(out[1], block, 1) > 0) {
    }
    ::fcntl(out[1], F_SETFL, 0);
    pid_t pid = StartToInterrupt(dir, out[1]);
    ASSERT_GT(pid, 0);
    WaitUntilWriting(pid);
    for (int signal : c.signals) {
      ::kill(pid, signal);
      ::usleep(20000);
    }
    EXPECT_EQ(ExitWithin(pid, 5000), 1);
    ::close(out[0]);
    EXPECT_EQ(dir.Read("STATS.DAT"), kExampleRecord);
  }
}

TEST(RunHostileTest, TheRecordAndTheExitCodeAgreeWhereverASignalComes) {
  ASSERT_NE(std::getenv("QUILL_BINARY"), nullptr);
  ScratchDir dir;
  WriteRun(dir, kWithHistory);
  // The byte 26 at the end goes only with the record that follows it.
  const std::string before = kExampleRecord + "\x1a";
  // -1: the signal comes once "Complete [" shows, after the record; else
  // after so many tenths of a millisecond from the start.
  std::vector<int> delays(10, -1);
  for (int tenths = 0; tenths < 300; tenths += 10) delays.push_back(tenths);
  for (int delay : delays) {
    SCOPED_TRACE("delay " + std::to_string(delay));
    dir.Write("STATS.DAT", before);
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    pid_t pid = StartToInterrupt(dir, out[1]);
    ASSERT_GT(pid, 0);
    std::string console;
    if (delay < 0) {
      console = ReadUntil(out[0], "Complete [");
    } else {
      ::usleep(static_cast<useconds_t>(delay * 100));
    }
    ::kill(pid, SIGTERM);
    console += ReadAll(out[0]);
    ::close(out[0]);
    const int code = ExitWithin(pid, 5000);
    const std::string stats = dir.Read("STATS.DAT");
    const bool recorded =
        stats.size() > kExampleRecord.size() + 8 &&
        stats.substr(0, kExampleRecord.size()) == kExampleRecord &&
        stats.substr(kExampleRecord.size() + 8) == kListsRecordAfterDate;
    if (delay < 0) {
      EXPECT_EQ(code, 0);
    }
    if (code == 0) {
      EXPECT_TRUE(recorded) << testing::PrintToString(stats);
    } else {
      // Ended by the failure report, or by the signal before quill could
      // take it: the history as it was, byte 26 included.
      EXPECT_TRUE(code == 1 || (code == -1 && console.empty())) << code;
      EXPECT_EQ(stats, before);
    }
  }
}

}  // namespace
}  // namespace quill
